#include "db/firebird/firebirdapi.h"
#include <QDir>
#include <QFileInfo>
#include <ibase.h>
#include <mutex>
#include <unistd.h>

namespace movaro::db::firebird {

using namespace Firebird;

IMaster* fbMaster()
{
    static IMaster* master = fb_get_master_interface();
    return master;
}

IUtil* fbUtil()
{
    static IUtil* util = fbMaster()->getUtilInterface();
    return util;
}

QString fbErrorText(IStatus* status)
{
    char buf[4096];
    unsigned n = fbUtil()->formatStatus(buf, sizeof buf, status);
    QString text = QString::fromUtf8(buf, int(qMin<unsigned>(n, sizeof buf))).trimmed();
    // The engine starts each continuation line with "-"; one line per entry reads better.
    text.replace(QStringLiteral("\n-"), QStringLiteral("\n"));
    return text;
}

long fbErrorCode(IStatus* status)
{
    const intptr_t* v = status->getErrors();
    return (v && v[0] == isc_arg_gds) ? long(v[1]) : 0;
}

bool fbHasError(IStatus* status, long code)
{
    const intptr_t* v = status->getErrors();
    for (; v && *v != isc_arg_end; v += 2) {
        if (*v == isc_arg_gds && v[1] == code)
            return true;
        if (*v == isc_arg_cstring)
            ++v;  // length, pointer
    }
    return false;
}

void prepareEmbeddedEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
            return;
        // The engine keeps its lock tables in /tmp/firebird, which the server
        // package creates for its own system user; another user cannot open a
        // database file directly until it has a lock folder of its own.
        const QByteArray def = "/tmp/firebird";
        bool usable = QFileInfo::exists(QString::fromLatin1(def))
                          ? ::access(def.constData(), W_OK | X_OK) == 0
                          : ::access("/tmp", W_OK | X_OK) == 0;
        if (usable)
            return;
        QString dir = QDir::tempPath() + QStringLiteral("/movaro-firebird-%1").arg(::getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
    });
}

ParamBlock::ParamBlock(unsigned kind) : b_(fbUtil()->getXpbBuilder(&status_, kind, nullptr, 0)) {}
ParamBlock::~ParamBlock() { b_->dispose(); }
void ParamBlock::tag(unsigned char t) { b_->insertTag(&status_, t); }
void ParamBlock::integer(unsigned char t, int value) { b_->insertInt(&status_, t, value); }
void ParamBlock::string(unsigned char t, const QByteArray& value) { b_->insertBytes(&status_, t, value.constData(), unsigned(value.size())); }
unsigned ParamBlock::length() { return b_->getBufferLength(&status_); }
const unsigned char* ParamBlock::buffer() { return b_->getBuffer(&status_); }

} // namespace movaro::db::firebird
