#pragma once
// Helpers for tests that drive the main window: the program started the way main()
// starts it (window, then data module, then shown) on a catalogue of the test's
// own, and small helpers to read and pick list entries as a user would.
#include "app/mainform.h"
#include "catalogue/dm1.h"
#include <QStringList>
#include <memory>

class QComboBox;
class QListWidget;

namespace movaro::test {

class ProgramWindow {
public:
    // `home` becomes the program folder (MOVARO_HOME); `catalogue`, when not empty,
    // is written there as "RepConn.ini". `args` follow the program name.
    ProgramWindow(const QString& home, const QByteArray& catalogue, const QStringList& args = {});
    ~ProgramWindow();
    TForm1* form() const { return form_.get(); }
    TDM* dm() const { return dm_.get(); }
    TForm1* operator->() const { return form_.get(); }

private:
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TDM> dm_;
};

// Lets the loop run until no side of the window waits for a server (the
// handlers' remaining steps have run); fails the test after `seconds`.
void waitIdle(TForm1* form, int seconds = 120);

QStringList items(const QComboBox* c);
QStringList items(const QListWidget* l);
// Chooses the entry as a user would (the handler runs, and on the main window
// waitIdle then lets it finish); fails the test when absent.
void pick(QComboBox* c, const QString& text);
// Makes the entry current and selected; fails the test when absent.
void selectItem(QListWidget* l, const QString& text);

// Runs a script on an SQLite file (created when missing).
void runSqlite(const QString& file, const QString& script);
// The first column of a statement's first row on an SQLite file as an integer; -1 without a row.
qint64 sqliteScalar(const QString& file, const QString& sql);
// select count(*) of a table in an SQLite file.
qint64 sqliteCount(const QString& file, const QString& table);

} // namespace movaro::test
