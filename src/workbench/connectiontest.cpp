#include "workbench/connectiontest.h"
#include "workbench/workbenchsql.h"
#include <QMetaObject>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QThreadPool>
#include <atomic>

namespace movaro {

using namespace movaro::db;

ParamList connectionTestParams(const QString& driverName, const QString& server, const QString& user,
                               const QString& password, const QString& database)
{
    ParamList p;
    auto add = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            p.append({QString::fromLatin1(name), value});
    };
    add("DriverID", driverIdFor(driverName));
    add("Server", server);
    add("User_Name", user);
    add("Password", password);
    add("Database", database);
    add("LoginTimeout", QString::number(kConnectionTestTimeoutSeconds));
    return p;
}

QString connectionTestErrorText(const QString& errorText)
{
    QString t = errorText;
    t.remove(QStringLiteral("[FireDAC]"), Qt::CaseInsensitive);
    t.remove(QStringLiteral("[Phys]"), Qt::CaseInsensitive);
    // What our drivers write before the engine's reason when a connect fails:
    // "MySQL server 127.0.0.1:3306: ", "PostgreSQL server db:5432: ",
    // "Firebird, host:/data/x.fdb: cannot open the database: ", "SQLite /data/x.db: ".
    static const QRegularExpression layerPrefix(
        QStringLiteral("^(?:\\w+ server \\S+: |Firebird, .*?: cannot (?:open|create) the database: |Firebird, .*?: "
                       "|SQLite .*?: (?=\\S))"),
        QRegularExpression::DotMatchesEverythingOption);
    t.remove(layerPrefix);
    if (!t.startsWith(QLatin1Char('[')) && !t.startsWith(QLatin1Char(' ')))
        t.prepend(QLatin1Char(' '));
    return QStringLiteral("[Error]") + t;
}

// Shared by the owner and the pool thread: the owner's side may be gone when the
// connect returns.
struct ConnectionTest::Mailbox {
    ConnectionTest* owner = nullptr;  // read on the owner's thread only, after `dropped`
    std::atomic<bool> dropped{false};
};

ConnectionTest::ConnectionTest(QObject* parent) : QObject(parent) {}

ConnectionTest::~ConnectionTest() { cancel(); }

void ConnectionTest::cancel()
{
    if (mailbox_)
        mailbox_->dropped = true;
    mailbox_.reset();
    running_ = false;
}

void ConnectionTest::start(const ParamList& params)
{
    cancel();
    auto mailbox = std::make_shared<Mailbox>();
    mailbox->owner = this;
    mailbox_ = mailbox;
    running_ = true;
    // The reply is queued to the application object (the owner's thread, alive as
    // long as the program); the mailbox says whether anyone still waits.
    QObject* context = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([mailbox, params, context] {
        QString error;
        try {
            std::unique_ptr<DriverConnection> session = connectDriver(params);
            session.reset();
        } catch (const DbError& e) {
            error = e.text();
            if (error.isEmpty())
                error = QStringLiteral("the connection failed without a message");
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("the connection failed without a message");
        }
        if (mailbox->dropped)
            return;
        QMetaObject::invokeMethod(
            context,
            [mailbox, error] {
                ConnectionTest* owner = mailbox->owner;
                if (mailbox->dropped || !owner)
                    return;
                owner->mailbox_.reset();
                owner->running_ = false;
                emit owner->finished(error);
            },
            Qt::QueuedConnection);
    });
}

} // namespace movaro
