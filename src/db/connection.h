#pragma once
// Connection: an ordered list of name=value parameters and, while open, one
// session of the driver named by "DriverID".
#include "db/driver.h"
#include <QList>
#include <memory>

namespace movaro::db {

class DataSet;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ParamList& params() const { return params_; }
    // Setting an empty value removes the parameter; any change closes an open
    // connection (and the data sets on it). Names compare case-insensitively; a new
    // name goes to the end of the list.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    // "Name=Value" lines in list order.
    QStringList paramLines() const;
    QString driverId() const { return param(QStringLiteral("DriverID")); }

    void open();   // throws DbError whose text names the server or file
    void close();  // closes the data sets on it first
    bool isOpen() const { return session_ != nullptr; }

    // The open session, opening it first with the current parameters.
    DriverConnection& session();
    // Ends the call the open session is waiting in on another thread (a data
    // set's background fetch) without waiting for it; see DriverConnection::interrupt().
    void interrupt()
    {
        if (session_)
            session_->interrupt();
    }

    // A new, independent session with the same parameters (a worker thread's own).
    std::unique_ptr<DriverConnection> openSeparate() const;
    // Statements that a separate session runs right after connecting to see what
    // this one sees (the schema the window switched to). Any parameter change
    // clears them.
    void setSessionInit(const QStringList& statements) { sessionInit_ = statements; }
    const QStringList& sessionInit() const { return sessionInit_; }

    // Lends the open session to another thread (null when closed): until it comes
    // back through adopt(), this connection is closed and nobody else may use the
    // session. Data sets still reading from it close first; those that have read
    // all their rows stay open.
    std::unique_ptr<DriverConnection> take();
    // Makes `session`, opened with these same parameters (perhaps on another
    // thread), this connection's open session. A session open already is closed
    // first, with the data sets on it.
    void adopt(std::unique_ptr<DriverConnection> session);

    // Data sets register themselves so that closing the connection closes them.
    void attach(DataSet* ds);
    void detach(DataSet* ds);

    // "server/file" text used in error messages.
    QString describe() const;
    static QString describe(const ParamList& params);

private:
    ParamList params_;
    std::unique_ptr<DriverConnection> session_;
    QList<DataSet*> dataSets_;
    QStringList sessionInit_;
};

} // namespace movaro::db
