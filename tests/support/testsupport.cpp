/*
 * Provides a Prompter for tests that records each prompt it is asked for as kind, title and text
 * in `shown`. It answers confirmations and file choices from queues that the test fills, and falls
 * back to fixed defaults when a queue is empty. It also reads the test servers' key=value file
 * once per process and looks up single settings in it.
 */
#include "support/testsupport.h"
#include <QDialog>
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

namespace movaro::test {

void ScriptedPrompter::information(QWidget*, const QString& title, const QString& text)
{
    shown.push_back({QStringLiteral("information"), title, text});
}

void ScriptedPrompter::error(QWidget*, const QString& title, const QString& text)
{
    shown.push_back({QStringLiteral("error"), title, text});
}

bool ScriptedPrompter::confirm(QWidget*, const QString& title, const QString& text)
{
    shown.push_back({QStringLiteral("confirm"), title, text});
    // With an empty queue every confirmation is answered yes.
    if (confirmAnswers.empty())
        return true;
    bool a = confirmAnswers.front();
    confirmAnswers.pop_front();
    return a;
}

QString ScriptedPrompter::openFileName(QWidget*, const QString& title, const QString&, const QString&)
{
    shown.push_back({QStringLiteral("open"), title, {}});
    // An empty queue answers with an empty name, as a cancelled dialog would.
    if (fileAnswers.empty())
        return {};
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedPrompter::saveFileName(QWidget* w, const QString& title, const QString& d, const QString& f)
{
    QString a = openFileName(w, title, d, f);
    // Relies on openFileName pushing exactly one record, then relabels that record as "save".
    shown.back().kind = QStringLiteral("save");
    return a;
}

int ScriptedPrompter::exec(QDialog* dialog)
{
    // For dialogs the text field holds the dialog's object name.
    shown.push_back({QStringLiteral("exec"), dialog->windowTitle(), dialog->objectName()});
    if (onExec)
        return onExec(dialog);
    return QDialog::Rejected;
}

bool ScriptedPrompter::openDocument(const QString& path)
{
    openedDocuments << path;
    return openDocumentResult;
}

// An empty kind matches every record; only the text fields are returned.
QStringList ScriptedPrompter::texts(const QString& kind) const
{
    QStringList out;
    for (const auto& s : shown)
        if (kind.isEmpty() || s.kind == kind)
            out << s.text;
    return out;
}

QString testServerSetting(const QString& key)
{
    // Parsed once, on the first call; later changes to the file are not seen.
    static QHash<QString, QString> settings = [] {
        QHash<QString, QString> h;
        QString path = qEnvironmentVariable("MOVARO_TEST_SERVERS_ENV");
        if (path.isEmpty())
            path = QStringLiteral(MOVARO_TEST_SERVERS_ENV_FILE);
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                int eq = line.indexOf('=');
                // eq > 0 skips lines without '=' and lines starting with it. For export
                // MYSQL_PORT='13306' the key becomes MYSQL_PORT and the value 13306: every
                // apostrophe is removed from the value.
                if (eq > 0)
                    h.insert(QString::fromUtf8(line.left(eq)).remove(QStringLiteral("export ")).trimmed(),
                             QString::fromUtf8(line.mid(eq + 1)).trimmed().remove(QLatin1Char('\'')));
            }
        }
        return h;
    }();
    QString v = settings.value(key);
    // A missing or empty value fails the test but still returns the empty string.
    if (v.isEmpty())
        ADD_FAILURE() << "test server setting " << key.toStdString()
                      << " missing: are the test servers running (tools/test-servers.sh)?";
    return v;
}

} // namespace movaro::test
