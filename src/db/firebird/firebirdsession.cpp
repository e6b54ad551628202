/*
 * Wraps one Firebird attachment and the transactions its statements run in. FbSession::open builds
 * a parameter block from the connect parameters, attaches to or creates the database, installs a
 * CallWatch whose two actions cancel or abort the attachment's current operation, then reads the
 * SQL dialect and the engine's major version. Statements take currentTransaction(): the explicit
 * transaction between beginTransaction() and commit() or rollback(), otherwise an autocommit
 * transaction made on first use that autoCommit() commits with retaining. Transactions are shared
 * through shared_ptr, so a cursor that still holds one keeps it going, and the last holder's
 * destructor commits it or, when marked rollbackAtEnd(), rolls it back. Column metadata per table
 * is cached until metadataChanged().
 */
#include "db/firebird/firebirdsession.h"
#include "db/firebird/firebirdstatement.h"
#include <ibase.h>

namespace movaro::db::firebird {

using namespace Firebird;

namespace {
// How long a statement waits for a row another transaction has locked before it
// fails with a lock conflict, instead of hanging the window indefinitely.
constexpr int kLockTimeoutSeconds = 30;
} // namespace

// ---------------------------------------------------------------- transaction

FbTransaction::FbTransaction(IAttachment* att, const QString& where, bool readOnly) : where_(where)
{
    // Read committed with record versions reads the latest committed version of a row instead of
    // waiting on another transaction's uncommitted one; wait plus the lock timeout makes a write
    // conflict wait at most kLockTimeoutSeconds.
    try {
        ParamBlock tpb(IXpbBuilder::TPB);
        // Read access when readOnly is set, so the engine rejects any write made in this
        // transaction.
        tpb.tag(readOnly ? isc_tpb_read : isc_tpb_write);
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
        tpb.tag(isc_tpb_wait);
        tpb.integer(isc_tpb_lock_timeout, kLockTimeoutSeconds);
        FbStatus st;
        // A failing call surfaces as FbException, which the catch below turns into a DbError
        // naming the target.
        tx_ = att->startTransaction(&st, tpb.length(), tpb.buffer());
    } catch (const FbException& e) {
        throw DbError(QStringLiteral("Firebird, %1: cannot start a transaction: %2").arg(where_, fbErrorText(e.getStatus())));
    }
}

// Ends a transaction that nobody committed or rolled back: rolled back when marked, otherwise
// committed. On success the engine releases the interface and tx_ becomes null; if the call
// throws, tx_ stays set and is only released.
FbTransaction::~FbTransaction()
{
    if (!tx_)
        return;
    try {
        FbStatus st;
        if (rollbackAtEnd_)
            tx_->rollback(&st);
        else
            tx_->commit(&st);
        tx_ = nullptr;
    } catch (const FbException&) {
        // The attachment may be gone (server shut down); nothing can be saved now.
    }
    if (tx_)
        tx_->release();
}

// Keeps tx_ and the cursors open in it; the DbError carries Lost or Refused from the status.
void FbTransaction::commitRetaining()
{
    try {
        FbStatus st;
        tx_->commitRetaining(&st);
    } catch (const FbException& e) {
        throw DbError(QStringLiteral("Firebird, %1: commit failed: %2").arg(where_, fbErrorText(e.getStatus())),
                      fbErrorKind(e.getStatus()));
    }
}

void FbTransaction::rollbackRetaining()
{
    try {
        FbStatus st;
        tx_->rollbackRetaining(&st);
    } catch (const FbException& e) {
        throw DbError(QStringLiteral("Firebird, %1: rollback failed: %2").arg(where_, fbErrorText(e.getStatus())),
                      fbErrorKind(e.getStatus()));
    }
}

// After success tx_ is null, so the destructor does nothing more; after a failure tx_ stays set
// and the destructor tries to end it again.
void FbTransaction::commit()
{
    try {
        FbStatus st;
        tx_->commit(&st);  // releases the interface on success
        tx_ = nullptr;
    } catch (const FbException& e) {
        throw DbError(QStringLiteral("Firebird, %1: commit failed: %2").arg(where_, fbErrorText(e.getStatus())),
                      fbErrorKind(e.getStatus()));
    }
}

// Same pattern as commit(): tx_ is cleared only when the rollback went through.
void FbTransaction::rollback()
{
    try {
        FbStatus st;
        tx_->rollback(&st);
        tx_ = nullptr;
    } catch (const FbException& e) {
        throw DbError(QStringLiteral("Firebird, %1: rollback failed: %2").arg(where_, fbErrorText(e.getStatus())),
                      fbErrorKind(e.getStatus()));
    }
}

// ---------------------------------------------------------------- session

DbError::Kind fbErrorKind(IStatus* s)
{
    // Any of these network or shutdown codes anywhere in the status makes the error Lost; every
    // other failure, such as a bad login or a SQL error, is Refused.
    for (long code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                      isc_att_shutdown, isc_shutdown, isc_conn_lost})
        if (fbHasError(s, code))
            return DbError::Kind::Lost;
    return DbError::Kind::Refused;
}

// Text for messages; host "db", port 3050 and database "/data/x.fdb" give "server db:3050,
// database /data/x.fdb", and port 0 leaves the port out.
QString describeFbTarget(const FbConnectParams& p)
{
    if (p.host.isEmpty())
        return QStringLiteral("database file %1 (embedded, no server)").arg(p.database);
    QString server = p.host;
    if (p.port)
        server += QStringLiteral(":%1").arg(p.port);
    return QStringLiteral("server %1, database %2").arg(server, p.database);
}

namespace {

// The string the provider parses: the bare path for the embedded engine, else host, optional
// "/port", ":" and database. A host with a colon is bracketed so its colons are not taken for the
// separator before the database: "::1", port 3050, "x.fdb" gives "[::1]/3050:x.fdb".
QByteArray attachString(const FbConnectParams& p)
{
    if (p.host.isEmpty())
        return p.database.toUtf8();
    QString host = p.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + p.host + QLatin1Char(']') : p.host;
    if (p.port)
        host += QStringLiteral("/%1").arg(p.port);
    return (host + QLatin1Char(':') + p.database).toUtf8();
}

// What a user can do about the usual failures, after the engine's own words.
QString hint(IStatus* s, const FbConnectParams& p)
{
    // Checked in this order, so a login failure wins over any network code in the same status.
    if (fbHasError(s, isc_login))
        return QStringLiteral(" (check User_Name and Password)");
    if (fbHasError(s, isc_network_error) || fbHasError(s, isc_net_connect_err) || fbHasError(s, isc_net_lookup_err))
        return QStringLiteral(" (check the Server address and port, and that the Firebird server is running)");
    // Only when opening an existing file; an I/O error while creating gets no hint.
    if (fbHasError(s, isc_io_error) && !p.create)
        return QStringLiteral(" (check the database file path)");
    return {};
}

// The reply holds the item byte, a two-byte little-endian length, then the value, whose first byte
// buf[3] is the dialect; a reply that does not start with the item falls back to 3.
int readDialect(IAttachment* att)
{
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char buf[32] = {};
    FbStatus st;
    att->getInfo(&st, sizeof items, items, sizeof buf, buf);
    if (buf[0] == isc_info_db_sql_dialect) {
        int len = buf[1] | (buf[2] << 8);
        if (len >= 1)
            return buf[3];
    }
    return 3;
}

} // namespace

std::shared_ptr<FbSession> FbSession::open(const FbConnectParams& p)
{
    // Plain new because the constructor is private and std::make_shared could not reach it.
    std::shared_ptr<FbSession> s(new FbSession);
    s->where_ = describeFbTarget(p);
    // Checked before anything is attached, with where_ already set so the message names the
    // target.
    if (p.database.isEmpty())
        throw DbError(QStringLiteral("Firebird, %1: no database file given (the Database parameter is empty)").arg(s->where_));
    // Only the embedded case needs the engine set up in this process before a provider is asked
    // for.
    if (p.host.isEmpty())
        prepareEmbeddedEngine();
    try {
        ParamBlock dpb(IXpbBuilder::DPB);
        // Tells the engine the file name below is given as UTF-8 bytes.
        dpb.integer(isc_dpb_utf8_filename, 1);
        if (!p.user.isEmpty())
            dpb.string(isc_dpb_user_name, p.user.toUtf8());
        if (!p.password.isEmpty())
            dpb.string(isc_dpb_password, p.password.toUtf8());
        if (!p.role.isEmpty())
            dpb.string(isc_dpb_sql_role_name, p.role.toUtf8());
        // A zero or negative login timeout adds nothing, leaving the engine's own connect timeout.
        if (p.timeouts.login.count() > 0)
            dpb.integer(isc_dpb_connect_timeout, int(p.timeouts.login.count()));
        // Every connection talks UTF-8: the engine converts each column from its
        // own character set, whatever the catalogue's CharacterSet says.
        dpb.string(isc_dpb_lc_ctype, "UTF8");
        // Character set, dialect and page size only apply to a new file; a page size of 0 leaves
        // the engine's default.
        if (p.create) {
            dpb.string(isc_dpb_set_db_charset, "UTF8");
            dpb.integer(isc_dpb_sql_dialect, p.createDialect);
            if (p.pageSize)
                dpb.integer(isc_dpb_page_size, p.pageSize);
        }
        FbStatus st;
        // The dispatcher is a reference this code must release; the inner try releases it whether
        // attaching succeeds or throws, and the throw goes on to the outer catch.
        IProvider* prov = fbMaster()->getDispatcher();
        QByteArray target = attachString(p);
        try {
            s->att_ = p.create ? prov->createDatabase(&st, target.constData(), dpb.length(), dpb.buffer())
                               : prov->attachDatabase(&st, target.constData(), dpb.length(), dpb.buffer());
        } catch (...) {
            prov->release();
            throw;
        }
        prov->release();
    } catch (const FbException& e) {
        throw DbError(QStringLiteral("Firebird, %1: cannot %2 the database: %3%4")
                          .arg(s->where_, p.create ? QStringLiteral("create") : QStringLiteral("open"),
                               fbErrorText(e.getStatus()), hint(e.getStatus(), p)));
    }

    // The actions capture the raw attachment pointer; the destructor destroys watch_ before it
    // detaches.
    IAttachment* att = s->att_;
    s->watch_ = std::make_unique<CallWatch>(p.timeouts.read,
                                            CallWatch::Actions{[att] {
                                                                   try {
                                                                       FbStatus st;
                                                                       att->cancelOperation(&st, fb_cancel_raise);
                                                                   } catch (const FbException&) {
                                                                   }
                                                               },
                                                               [att] {
                                                                   // Closes the client's side of the connection.
                                                                   try {
                                                                       FbStatus st;
                                                                       att->cancelOperation(&st, fb_cancel_abort);
                                                                   } catch (const FbException&) {
                                                                   }
                                                               }});
    // A failure here goes through fail(), so the error names the target and its kind passes
    // through the watch.
    try {
        s->dialect_ = readDialect(s->att_);
    } catch (const FbException& e) {
        s->fail(e, QStringLiteral("reading the SQL dialect"));
    }
    // Runs in the autocommit transaction, which autoCommit() below commits with retaining; the
    // part of ENGINE_VERSION before the first dot becomes the major version, and no row gives 0.
    try {
        FbStatement v(s, QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"),
                      FbStatement::Plain);
        v.open({}, s->currentTransaction()->handle());
        Row r;
        s->engineMajor_ = v.next(r) ? r[0].toText().section(QLatin1Char('.'), 0, 0).toInt() : 0;
        v.close();
        s->autoCommit();
    } catch (const DbError&) {
        s->engineMajor_ = 0;  // InterBase and old servers have no context variables
    }
    return s;
}

// Transactions are ended before the attachment they run on is detached: the explicit one rolls
// back because it is marked so, and the autocommit one commits, each only if no cursor still holds
// it.
FbSession::~FbSession()
{
    explicit_.reset();  // rolled back: work not committed by the caller is not kept
    auto_.reset();
    watch_.reset();
    if (!att_)
        return;
    try {
        FbStatus st;
        att_->detach(&st);
        att_ = nullptr;
    } catch (const FbException&) {
    }
    // Detach threw, so the handle is only released.
    if (att_)
        att_->release();
}

// The kind may be replaced by the watch's verdict when a timeout or interrupt cut the call off,
// and the text gets the watch's explanation.
void FbSession::fail(const FbException& e, const QString& doing) const
{
    throw DbError(QStringLiteral("Firebird, %1: %2: %3").arg(where_, doing, watchedText(fbErrorText(e.getStatus()))),
                  errorKind(e.getStatus()));
}

DbError::Kind FbSession::errorKind(IStatus* s) const
{
    const DbError::Kind k = fbErrorKind(s);
    return watch_ ? watch_->verdict(k) : k;
}

QString FbSession::watchedText(const QString& text) const
{
    return watch_ ? watch_->explain(text) : text;
}

// When the watch leaves the kind unchanged the error goes out as it was; otherwise the watch's
// words are added in parentheses. watch_ is only dereferenced on that second path, where the kinds
// differ and so watch_ exists.
void FbSession::rethrow(const DbError& e) const
{
    const DbError::Kind k = watch_ ? watch_->verdict(e.kind()) : e.kind();
    if (k == e.kind())
        throw e;
    throw DbError(QStringLiteral("%1 (%2)").arg(e.text(), watch_->verdictText()), k);
}

// The autocommit transaction is made once and kept: autoCommit() commits it with retaining instead
// of ending it, so one transaction serves every statement outside beginTransaction().
std::shared_ptr<FbTransaction> FbSession::currentTransaction()
{
    if (explicit_)
        return explicit_;
    if (!auto_)
        auto_ = std::make_shared<FbTransaction>(att_, where_);
    return auto_;
}

// A new transaction each call, not marked for rollback, so it is committed when its last holder
// lets go.
std::shared_ptr<FbTransaction> FbSession::readOnlyTransaction()
{
    return std::make_shared<FbTransaction>(att_, where_, true);
}

// Does nothing inside an explicit transaction or before any statement made the autocommit
// transaction. The call scope marks the commit as a wait on the server, and a failure goes through
// rethrow().
void FbSession::autoCommit()
{
    if (!explicit_ && auto_) {
        auto waiting = call();
        try {
            auto_->commitRetaining();
        } catch (const DbError& e) {
            rethrow(e);
        }
    }
}

// Marked so that an explicit transaction dropped without commit(), for example when the session
// closes, is rolled back.
void FbSession::beginTransaction()
{
    if (explicit_)
        throw DbError(QStringLiteral("Firebird, %1: a transaction is already active").arg(where_));
    explicit_ = std::make_shared<FbTransaction>(att_, where_);
    explicit_->rollbackAtEnd();
}

void FbSession::commit()
{
    if (!explicit_)
        throw DbError(QStringLiteral("Firebird, %1: commit without an active transaction").arg(where_));
    auto waiting = call();
    try {
        // Another holder, such as an open cursor, still uses the transaction. The work so far is
        // committed now, the session lets go so the next statement falls back to the autocommit
        // transaction, and the last cursor's destructor later rolls back only what came after this
        // commit.
        if (explicit_.use_count() > 1) {
            // Cursors opened in it keep reading; the transaction ends with the last.
            explicit_->commitRetaining();
            explicit_.reset();
            return;
        }
        explicit_->commit();
    } catch (const DbError& e) {
        // The session leaves the explicit transaction even when ending it fails; if this was the
        // last holder, the destructor tries to roll it back.
        explicit_.reset();
        rethrow(e);
    }
    explicit_.reset();
}

void FbSession::rollback()
{
    if (!explicit_)
        throw DbError(QStringLiteral("Firebird, %1: rollback without an active transaction").arg(where_));
    auto waiting = call();
    try {
        // Undoes the work but keeps the transaction open for the cursors that still hold it.
        if (explicit_.use_count() > 1) {
            explicit_->rollbackRetaining();
            explicit_.reset();
            return;
        }
        explicit_->rollback();
    } catch (const DbError& e) {
        explicit_.reset();
        rethrow(e);
    }
    explicit_.reset();
}

// Answers from declared_ when the relation was read before; otherwise reads the system tables once
// and stores the result there.
const QHash<QString, FbDeclaredColumn>& FbSession::declaredColumns(const QString& relation)
{
    auto it = declared_.find(relation);
    if (it != declared_.end())
        return *it;
    QHash<QString, FbDeclaredColumn> cols;
    FbStatement q(shared_from_this(),
                  QStringLiteral("SELECT RF.RDB$FIELD_NAME, F.RDB$CHARACTER_SET_ID, F.RDB$FIELD_PRECISION, "
                                 "F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                 "WHERE RF.RDB$RELATION_NAME = ?"),
                  FbStatement::Plain);
    q.open({relation}, currentTransaction()->handle());
    Row r;
    while (q.next(r)) {
        FbDeclaredColumn c;
        // A column without a character set, such as a number, gets -1, the same as
        // FbDeclaredColumn's default.
        c.charSet = r[1].isNull() ? -1 : int(r[1].toInt64());
        c.precision = int(r[2].toInt64());
        c.charLength = int(r[3].toInt64());
        // System-table names are CHAR columns that the statement returns with trailing blanks
        // trimmed, so they match the field names from output metadata.
        cols.insert(r[0].toText(), c);
    }
    // primaryKey() runs a statement of its own; key columns not found among the fields are
    // ignored.
    for (const QString& k : primaryKey(relation))
        if (cols.contains(k))
            cols[k].primaryKey = true;
    autoCommit();
    return *declared_.insert(relation, cols);
}

// Ordered by field position so the columns of a composite key come in key order; a table without a
// primary key gives an empty list.
QStringList FbSession::primaryKey(const QString& relation)
{
    FbStatement q(shared_from_this(),
                  QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                                 "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                 "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                 "ORDER BY S.RDB$FIELD_POSITION"),
                  FbStatement::Plain);
    QStringList key;
    q.open({relation}, currentTransaction()->handle());
    Row r;
    while (q.next(r))
        key << r[0].toText();
    autoCommit();
    return key;
}

} // namespace movaro::db::firebird
