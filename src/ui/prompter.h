#pragma once
// Every modal interaction of the program goes through this one interface: the
// program uses QtPrompter, tests install a scripted one so that nothing blocks.
#include <QString>

class QDialog;
class QWidget;

namespace movaro {

class Prompter {
public:
    virtual ~Prompter() = default;
    // Information box with an OK button.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // Error box (an error that escaped a handler).
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // Warning with OK and Cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
    // File dialogs; empty text when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter) = 0;
    // Runs a modal window and returns its result code (QDialog::Accepted/Rejected).
    virtual int exec(QDialog* dialog) = 0;
    // Opens a document with the desktop's default program; false when none could.
    virtual bool openDocument(const QString& path) = 0;
};

// The prompter in use; a QtPrompter unless one was installed.
Prompter& prompter();
// Installs `p` (not owned); nullptr restores the Qt one.
void setPrompter(Prompter* p);

class QtPrompter : public Prompter {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter) override;
    int exec(QDialog* dialog) override;
    bool openDocument(const QString& path) override;
};

} // namespace movaro
