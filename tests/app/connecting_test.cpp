// Connecting from the window without freezing it: a server that never answers
// shows its error after the connect timeout while the window goes on painting
// and the other side stays usable; an answer for a server the user no longer
// has chosen is dropped; the wait can be cancelled.
#include "app/mainform.h"
#include "catalogue/dm1.h"
#include "db/connection.h"
#include "support/programwindow.h"
#include "support/silentlistener.h"
#include "support/testsupport.h"
#include "workbench/sideworker.h"
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>

using namespace movaro;

namespace {

using test::items;
using test::pick;

// Chooses a server entry without waiting for the handler's server calls.
void choose(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Window {
    explicit Window(const QString& deadRows)
    {
        runSqlite();
        program = std::make_unique<test::ProgramWindow>(
            dir.path(), (deadRows + QStringLiteral("Shop;;SQLITE;;;;%1;\r\n").arg(dir.filePath("shop.db"))).toUtf8());
        form = program->form();
    }
    void runSqlite() { test::runSqlite(dir.filePath("shop.db"), "create table goods(ID integer primary key, NAME text);"); }
    // Lets the loop run until the side's workers have ended, stale ones included.
    void waitForWorkers(bool src)
    {
        QDeadlineTimer deadline(std::chrono::seconds{60});
        while (form->sideWorker(src)->jobsRunning() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        ASSERT_EQ(form->sideWorker(src)->jobsRunning(), 0);
        QCoreApplication::processEvents();
    }
    QTemporaryDir dir;
    test::ScriptedPrompter prompts;
    std::unique_ptr<test::ProgramWindow> program;
    TForm1* form = nullptr;
};

// Lets the loop run until one side no longer waits for its server.
void settle(TForm1& f, bool src)
{
    QDeadlineTimer deadline(std::chrono::seconds{60});
    while (f.sideBusy(src) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(f.sideBusy(src));
}

struct EnvSetting {
    EnvSetting(const char* name, const QByteArray& value) : name(name) { qputenv(name, value); }
    ~EnvSetting() { qunsetenv(name); }
    const char* name;
};

} // namespace

// Every server engine gives up after the connect timeout on a host that takes
// the connection and never answers; meanwhile the window paints, the other side
// opens a table, and the side shows what it waits for.
TEST(Connecting, ASilentServerFailsAfterTheTimeoutWhileTheWindowGoesOn)
{
    struct Case {
        const char* engine;
        QString row;            // the catalogue row after the name, %1 the port
        QString database;       // picked after the server when the list needs no server
        const char* timeout;    // MOVARO_LOGIN_TIMEOUT; empty: the default
        int expectSeconds;
        const char* errorPart;  // part of the engine's message
    };
    const Case cases[] = {
        {"MariaDB", "127.0.0.1:%1;MYSQL;u;p;;;", {}, "", 10, "MySQL server 127.0.0.1:"},
        {"PostgreSQL", "127.0.0.1:%1;POSTGRES;u;p;;;", {}, "3", 3, "127.0.0.1"},
        {"Firebird", "127.0.0.1/%1;FIREBIRD;SYSDBA;p;;/data/none.fdb;", "none", "3", 3, "127.0.0.1"},
        {"SQL Server", "127.0.0.1:%1;MSSQL;u;p;;;", {}, "3", 3, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        test::SilentListener silent;
        EnvSetting timeout("MOVARO_LOGIN_TIMEOUT", c.timeout);
        Window w(QStringLiteral("Dead;") + c.row.arg(silent.port()) + QStringLiteral("\r\n"));
        TForm1& f = *w.form;
        QElapsedTimer waited;
        waited.start();
        if (c.database.isEmpty()) {
            choose(f.cmbServerNameSrc, "Dead");
        } else {
            pick(f.cmbServerNameSrc, "Dead");  // a file engine lists its file without connecting
            ASSERT_EQ(items(f.cmbDbNameSrc), QStringList({c.database}));
            waited.restart();
            choose(f.cmbDbNameSrc, c.database);
        }
        ASSERT_TRUE(f.sideBusy(true));
        EXPECT_TRUE(f.lblBusySrc->text().startsWith(c.database.isEmpty() ? "Connecting to \"Dead\"" : "Listing the tables"))
            << f.lblBusySrc->text().toStdString();
        EXPECT_TRUE(f.btnCancelSrc->isVisible());
        EXPECT_FALSE(f.cmbDbNameSrc->isEnabled());
        EXPECT_FALSE(f.ComboBox2->isEnabled());
        EXPECT_FALSE(f.btnRun->isEnabled());
        EXPECT_TRUE(f.cmbServerNameSrc->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

        // The window's thread keeps turning: a timer ticks and the status repaints.
        PaintCounter painted;
        f.lblBusySrc->installEventFilter(&painted);
        int ticks = 0;
        qint64 lastTick = waited.elapsed(), longestGap = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            longestGap = std::max(longestGap, waited.elapsed() - lastTick);
            lastTick = waited.elapsed();
        });
        ticker.start(50);

        // The other side works meanwhile.
        for (auto [list, entry] : {std::pair{f.cmbServerNameDst, "Shop"}, std::pair{f.cmbDbNameDst, "shop"},
                                   std::pair{f.ComboBox4, "goods"}}) {
            choose(list, entry);
            settle(f, false);
        }
        EXPECT_EQ(items(f.ListBox2), QStringList({"ID [ftInteger]", "NAME [ftWideMemo]"}));
        EXPECT_TRUE(f.sideBusy(true));

        test::waitIdle(&f);
        const qint64 seconds = waited.elapsed() / 1000;
        ticker.stop();
        f.lblBusySrc->removeEventFilter(&painted);

        EXPECT_GE(seconds, c.expectSeconds - 1);
        EXPECT_LT(seconds, c.expectSeconds + 30);
        EXPECT_GT(ticks, 10);
        EXPECT_LT(longestGap, 2000);  // a frozen window would miss the whole wait
        EXPECT_GE(painted.paints, 2);
        const QStringList errors = w.prompts.texts("error");
        ASSERT_EQ(errors.size(), 1);
        std::printf("%s after %lld s: %s\n", c.engine, seconds, qPrintable(errors[0]));
        if (c.database.isEmpty())
            EXPECT_TRUE(errors[0].startsWith("Server \"Dead\": ")) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(c.errorPart)) << errors[0].toStdString();
        EXPECT_EQ(w.prompts.shown[0].title, f.windowTitle());
        // As before: the lists stay empty, the side usable again, the cursor back.
        EXPECT_EQ(f.ComboBox2->count(), 0);
        if (c.database.isEmpty())
            EXPECT_EQ(f.cmbDbNameSrc->count(), 0);
        EXPECT_TRUE(f.cmbDbNameSrc->isEnabled());
        EXPECT_TRUE(f.ComboBox2->isEnabled());
        EXPECT_TRUE(f.btnRun->isEnabled());
        EXPECT_FALSE(f.btnCancelSrc->isVisible());
        EXPECT_TRUE(f.lblBusySrc->text().isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(bNevolajMaDvaKrat);
    }
}

// An answer that comes for a server the user has since left, or after Cancel,
// changes nothing and shows nothing.
TEST(Connecting, AnAnswerForAnAbandonedChoiceIsDropped)
{
    test::SilentListener silent;
    EnvSetting timeout("MOVARO_LOGIN_TIMEOUT", "2");
    Window w(QStringLiteral("Dead;127.0.0.1:%1;MYSQL;u;p;;;\r\n").arg(silent.port()));
    TForm1& f = *w.form;

    // Another server chosen while the first still connects.
    choose(f.cmbServerNameSrc, "Dead");
    ASSERT_TRUE(f.sideBusy(true));
    pick(f.cmbServerNameSrc, "Shop");
    EXPECT_FALSE(f.sideBusy(true));
    EXPECT_EQ(items(f.cmbDbNameSrc), QStringList({"shop"}));
    pick(f.cmbDbNameSrc, "shop");
    EXPECT_EQ(items(f.ComboBox2), QStringList({"goods"}));
    w.waitForWorkers(true);
    EXPECT_TRUE(w.prompts.shown.empty()) << w.prompts.texts().join("\n").toStdString();
    EXPECT_EQ(items(f.cmbDbNameSrc), QStringList({"shop"}));
    EXPECT_EQ(items(f.ComboBox2), QStringList({"goods"}));
    EXPECT_EQ(DM->FDConSrc.driverId(), "SQLite");
    pick(f.ComboBox2, "goods");
    EXPECT_EQ(f.ListBox1->count(), 2);

    // Cancel: the side is free at once, as after a failure but without a message.
    choose(f.cmbServerNameSrc, "Dead");
    ASSERT_TRUE(f.sideBusy(true));
    f.btnCancelSrc->click();
    EXPECT_FALSE(f.sideBusy(true));
    EXPECT_TRUE(f.cmbDbNameSrc->isEnabled());
    EXPECT_TRUE(f.btnRun->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.cmbDbNameSrc->count(), 0);
    w.waitForWorkers(true);
    EXPECT_TRUE(w.prompts.shown.empty()) << w.prompts.texts().join("\n").toStdString();
    EXPECT_EQ(f.cmbDbNameSrc->count(), 0);
}

// Opening a saved configuration waits for each side's server as the user would;
// a server that does not answer ends it with the one message, and the later
// steps do not run.
TEST(Connecting, OpeningAConfigurationStopsAtASilentServer)
{
    test::SilentListener silent;
    EnvSetting timeout("MOVARO_LOGIN_TIMEOUT", "2");
    Window w(QStringLiteral("Dead;127.0.0.1:%1;MYSQL;u;p;;;\r\n").arg(silent.port()));
    TForm1& f = *w.form;
    pick(f.cmbServerNameSrc, "Shop");
    pick(f.cmbDbNameSrc, "shop");
    pick(f.ComboBox2, "goods");
    pick(f.cmbServerNameDst, "Dead");
    ASSERT_EQ(w.prompts.texts("error").size(), 1);
    f.btnSave->click();
    w.prompts.shown.clear();

    pick(f.cmbServerNameSrc, "Dead");  // the source side is elsewhere before Open
    w.prompts.shown.clear();
    EXPECT_FALSE(f.openConfiguration());
    const QStringList errors = w.prompts.texts("error");
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].startsWith("Server \"Dead\": MySQL server 127.0.0.1:")) << errors[0].toStdString();
    // The source side was restored before the target failed; no database was chosen after it.
    EXPECT_EQ(items(f.cmbDbNameSrc), QStringList({"shop"}));
    EXPECT_EQ(f.cmbDbNameSrc->currentIndex(), -1);
    EXPECT_FALSE(f.busy());
}
