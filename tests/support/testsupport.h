#pragma once
// Test helpers: a scripted prompter, and the parameters of the test servers.
#include "ui/prompter.h"
#include <QStringList>
#include <deque>
#include <functional>

namespace movaro::test {

// Records every prompt and answers from scripted queues; never blocks.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter() { setPrompter(this); }
    ~ScriptedPrompter() override { setPrompter(nullptr); }

    struct Shown { QString kind, title, text; };
    std::vector<Shown> shown;              // every box shown, in order
    std::deque<bool> confirmAnswers;       // default: true
    std::deque<QString> fileAnswers;       // default: empty (cancelled)
    // Called with a modal dialog; returns its result. Default: Rejected.
    std::function<int(QDialog*)> onExec;
    QStringList openedDocuments;
    bool openDocumentResult = true;

    void information(QWidget*, const QString& title, const QString& text) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    bool confirm(QWidget*, const QString& title, const QString& text) override;
    QString openFileName(QWidget*, const QString& title, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString& title, const QString&, const QString&) override;
    int exec(QDialog* dialog) override;
    bool openDocument(const QString& path) override;

    QStringList texts(const QString& kind = {}) const;
};

// A setting of the running test servers (ports, users, folders) from the file the
// server script writes, e.g. testServerSetting("MYSQL_PORT"). Fails the calling
// test (never skips) when the servers are not running.
QString testServerSetting(const QString& key);

} // namespace movaro::test
