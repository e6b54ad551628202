#pragma once
// The catalogue dialog's connection test: the parameters a catalogue entry gives a
// test connection, connecting off the caller's thread with a bounded wait, and
// the failure text as the dialog shows it.
#include "db/driver.h"
#include <QObject>
#include <memory>

namespace movaro {

// How long a test waits for a server before it gives up (a wrong address or a
// firewall that drops packets would otherwise hold it for minutes).
constexpr int kConnectionTestTimeoutSeconds = 10;

// The test connection's parameters: the driver identifier the workbench uses for
// `driverName` (the catalogue's DriverName), then "Server", "User_Name",
// "Password", "Database" and the connect timeout. The character set is not passed.
db::ParamList connectionTestParams(const QString& driverName, const QString& server, const QString& user,
                                   const QString& password, const QString& database);

// "[Error]" and the reason a failed test shows: the access framework's tags
// ("[FireDAC]", "[Phys]", any letter case) and the words our drivers put before
// the engine's own reason (the engine and where: "MySQL server host:port: ") are
// taken out.
QString connectionTestErrorText(const QString& errorText);

// Connects with the parameters on a pool thread and reports back on the thread
// that owns the object. Destroying it (or starting again) drops a test still
// running: its outcome never arrives, and its connection is closed on the pool
// thread once the connect returns.
class ConnectionTest : public QObject {
    Q_OBJECT
public:
    explicit ConnectionTest(QObject* parent = nullptr);
    ~ConnectionTest() override;

    void start(const db::ParamList& params);
    bool running() const { return running_; }
    // Drops the running test's outcome.
    void cancel();

signals:
    // `error` is empty when the connection opened (it is closed again at once).
    void finished(const QString& error);

private:
    struct Mailbox;
    std::shared_ptr<Mailbox> mailbox_;
    bool running_ = false;
};

} // namespace movaro
