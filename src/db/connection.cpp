#include "db/connection.h"
#include "db/dataset.h"

namespace movaro::db {

Connection::~Connection()
{
    close();
    // Data sets may outlive their connection (declaration order in a module):
    // they must not reach back into it.
    const auto sets = dataSets_;
    for (DataSet* ds : sets)
        ds->connectionDestroyed();
}

void Connection::setParam(const QString& name, const QString& value)
{
    close();
    sessionInit_.clear();
    for (int i = 0; i < params_.size(); ++i) {
        if (params_[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            if (value.isEmpty())
                params_.removeAt(i);
            else
                params_[i].second = value;
            return;
        }
    }
    if (!value.isEmpty())
        params_.append({name, value});
}

QString Connection::param(const QString& name) const
{
    return paramValue(params_, name);
}

QStringList Connection::paramLines() const
{
    QStringList lines;
    for (const auto& p : params_)
        lines << p.first + QLatin1Char('=') + p.second;
    return lines;
}

QString Connection::describe(const ParamList& params)
{
    QString server = paramValue(params, QStringLiteral("Server"));
    QString db = paramValue(params, QStringLiteral("Database"));
    QString id = paramValue(params, QStringLiteral("DriverID"));
    QString where = server.isEmpty() ? db : (db.isEmpty() ? server : server + QLatin1Char('/') + db);
    return where.isEmpty() ? id : QStringLiteral("%1 %2").arg(id, where);
}

QString Connection::describe() const { return describe(params_); }

void Connection::open()
{
    if (session_)
        return;
    session_ = openSeparate();
}

std::unique_ptr<DriverConnection> Connection::openSeparate() const
{
    return connectDriver(params_);
}

std::unique_ptr<DriverConnection> Connection::take()
{
    // A streaming cursor must not be read while another thread uses its session.
    const auto sets = dataSets_;
    for (DataSet* ds : sets)
        if (ds->canFetchMore())
            ds->close();
    return std::move(session_);
}

void Connection::adopt(std::unique_ptr<DriverConnection> session)
{
    if (session_)
        close();
    session_ = std::move(session);
}

void Connection::close()
{
    // Data sets close first: a streaming cursor must not outlive its session.
    const auto sets = dataSets_;
    for (DataSet* ds : sets)
        ds->close();
    session_.reset();
}

DriverConnection& Connection::session()
{
    open();
    // A data set fetching in the background has the session on another thread
    // until its packet is in: one call at a time on a session.
    for (DataSet* ds : std::as_const(dataSets_))
        ds->waitForBackgroundFetch();
    return *session_;
}

void Connection::attach(DataSet* ds)
{
    if (!dataSets_.contains(ds))
        dataSets_.append(ds);
}

void Connection::detach(DataSet* ds)
{
    dataSets_.removeAll(ds);
}

} // namespace movaro::db
