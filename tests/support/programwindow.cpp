/*
 * Starts the program under test on a folder the test chooses, and gives tests helpers that drive
 * its lists the way a user would. ProgramWindow sets MOVARO_HOME, writes the catalogue, builds the
 * main form and then the data module, publishes both through the Form1 and DM globals and shows
 * the window. Its destructor takes them down in the opposite order and resets the shared globals.
 * pick() and waitIdle() let a handler's work finish before the test goes on. The SQLite helpers
 * open a new connection for each call.
 */
#include "support/programwindow.h"
#include "db/connection.h"
#include "lang/langstate.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QListWidget>
#include <gtest/gtest.h>

namespace movaro::test {

ProgramWindow::ProgramWindow(const QString& home, const QByteArray& catalogue, const QStringList& args)
{
    // Set before any program object is created, so everything built afterwards sees `home` as the
    // program folder.
    qputenv("MOVARO_HOME", home.toUtf8());
    if (!catalogue.isEmpty()) {
        QFile f(home + QStringLiteral("/RepConn.ini"));
        // A failed open or a short write fails the test, but construction continues.
        if (!f.open(QIODevice::WriteOnly) || f.write(catalogue) != catalogue.size())
            ADD_FAILURE() << "cannot write " << f.fileName().toStdString();
    }
    // Reset here and again in the destructor, so each test starts on the same language whatever
    // the previous test chose.
    sLngType = QStringLiteral("cz");
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->commandLine = QStringList{QStringLiteral("movaro")} + args;
    dm_ = std::make_unique<TDM>();
    DM = dm_.get();
    // Processing events after show() lets the events queued by showing the window run before the
    // test continues.
    form_->show();
    QCoreApplication::processEvents();
}

ProgramWindow::~ProgramWindow()
{
    // The form is destroyed first, while the data module still exists; the data module goes after
    // both globals are cleared.
    form_.reset();
    Form1 = nullptr;
    DM = nullptr;
    dm_.reset();
    sFieldNameS.clear();
    sFieldNameD.clear();
    sLngType = QStringLiteral("cz");
    qunsetenv("MOVARO_HOME");
}

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

QStringList items(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

void waitIdle(TForm1* form, int seconds)
{
    QDeadlineTimer deadline(std::chrono::seconds{seconds});
    // Each pass waits up to 50 ms for events, so a form that stays busy is checked about every 50
    // ms until the deadline.
    while (form->busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (form->busy())
        ADD_FAILURE() << "the window still waits for a server after " << seconds << " s";
}

void pick(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    if (i < 0) {
        ADD_FAILURE() << text.toStdString() << " not in " << items(c).join(QStringLiteral(", ")).toStdString();
        return;
    }
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the
    // handler is triggered by emitting it here.
    emit c->activated(i);
    if (auto* form = qobject_cast<TForm1*>(c->window()))
        waitIdle(form);
}

void selectItem(QListWidget* l, const QString& text)
{
    const auto found = l->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) {
        ADD_FAILURE() << text.toStdString() << " not in " << items(l).join(QStringLiteral(", ")).toStdString();
        return;
    }
    l->setCurrentItem(found.first());
}

void runSqlite(const QString& file, const QString& script)
{
    db::Connection c;
    c.setParam(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    // Create mode makes a missing file, which sqliteScalar's connection does not ask for.
    c.setParam(QStringLiteral("OpenMode"), QStringLiteral("Create"));
    c.setParam(QStringLiteral("Database"), file);
    c.session().execute(script);
}

qint64 sqliteScalar(const QString& file, const QString& sql)
{
    db::Connection c;
    c.setParam(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.setParam(QStringLiteral("Database"), file);
    auto cur = c.session().query(sql);
    db::Row r;
    // -1 both when the statement returns no row and when the first column holds -1.
    return cur->fetch(r) ? r[0].toInt64() : -1;
}

qint64 sqliteCount(const QString& file, const QString& table)
{
    // The table name is appended as written, without quoting.
    return sqliteScalar(file, QStringLiteral("select count(*) from ") + table);
}

} // namespace movaro::test
