// The catalogue dialog's connection test against the real test servers: the
// success message, and a wrong password's reason without our layers' words.
#include "app/servername.h"
#include "catalogue/dm1.h"
#include "support/programwindow.h"
#include "support/testsupport.h"
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace movaro;

// For each engine, a row is added through the dialog and tested first with the right password and
// then with a wrong one, against servers whose ports and accounts come from testServerSetting.
TEST(ServerCatalogueDialogServers, TestConnectsAndExplainsAWrongPassword)
{
    using test::testServerSetting;
    struct Case {
        const char* engine;
        QString address, user, password, path;
        const char* reason;  // the engine's own words for a wrong password
    };
    const QString host = QStringLiteral("127.0.0.1:");
    const Case cases[] = {
        {"MYSQL", host + testServerSetting("MYSQL_PORT"), testServerSetting("MYSQL_USER"),
         testServerSetting("MYSQL_PASSWORD"), {}, "Access denied for user"},
        {"POSTGRES", host + testServerSetting("PG_PORT"), testServerSetting("PG_USER"), testServerSetting("PG_PASSWORD"),
         {}, "password authentication failed"},
        {"FIREBIRD", host + testServerSetting("FB_PORT"), testServerSetting("FB_USER"), testServerSetting("FB_PASSWORD"),
         testServerSetting("FB_DATABASE"), "user name and password are not defined"},
    };
    // One program window serves every case; the prompter's list is cleared at the start of each
    // case, so the count of two below belongs to one engine.
    QTemporaryDir dir;
    test::ScriptedPrompter prompts;
    test::ProgramWindow program(dir.path(), {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        prompts.shown.clear();
        // A new dialog per case, parented to the main window and destroyed at the end of the loop
        // body.
        TServerName d(program.form());
        d.show();
        // Insert starts a new row, so the typed values fill it instead of editing an existing
        // entry.
        d.dbnServers->button(TDBNavigator::nbInsert)->click();
        QTest::keyClicks(d.edtServerName, QStringLiteral("Test %1").arg(QLatin1String(c.engine)));
        d.cmbDriverName->setCurrentIndex(d.cmbDriverName->findText(QLatin1String(c.engine)));
        QTest::keyClicks(d.edtServerAddress, c.address);
        QTest::keyClicks(d.edtUserName, c.user);
        QTest::keyClicks(d.edtPassword, c.password);
        if (!c.path.isEmpty())
            QTest::keyClicks(d.edtPathFileIB, c.path);
        // The spy is made before the click so a quick testFinished is not missed; each wait allows
        // up to 60 seconds, because the test finishes later rather than inside click().
        QSignalSpy done(&d, &TServerName::testFinished);
        d.btnTest->click();
        ASSERT_TRUE(done.wait(60000));
        // keyClicks appends to the edit, so the password becomes the right one followed by
        // "-wrong".
        QTest::keyClicks(d.edtPassword, QStringLiteral("-wrong"));
        d.btnTest->click();
        ASSERT_TRUE(done.wait(60000));
        const QStringList shown = prompts.texts(QStringLiteral("information"));
        // Exactly two information messages are expected: the success of the first test and the
        // reason for the second.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0], QStringLiteral("Connection successfully connected!!!"));
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("[Error] "))) << shown[1].toStdString();
        EXPECT_TRUE(shown[1].contains(QLatin1String(c.reason))) << shown[1].toStdString();
        // The failure text must not repeat the server address, showing that the engine's prefix
        // naming the server is stripped, as in the connectionTestErrorText cases.
        EXPECT_FALSE(shown[1].contains(c.address)) << shown[1].toStdString();
        d.btnStorno->click();
    }
}
