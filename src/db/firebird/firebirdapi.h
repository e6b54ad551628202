#pragma once
// Thin helpers over the Firebird client's object interface (firebird/Interface.h):
// the master interface, status objects that clean up after themselves, and turning
// an engine status into readable text.
#include <firebird/Interface.h>
#include <QString>
#include <vector>

namespace movaro::db::firebird {

// Type codes the Firebird 4 engine sends and the Firebird 3 headers lack.
constexpr unsigned kSqlTimestampTzEx = 32748;
constexpr unsigned kSqlTimeTzEx = 32750;
constexpr unsigned kSqlInt128 = 32752;
constexpr unsigned kSqlTimestampTz = 32754;
constexpr unsigned kSqlTimeTz = 32756;
constexpr unsigned kSqlDec16 = 32760;
constexpr unsigned kSqlDec34 = 32762;

Firebird::IMaster* fbMaster();
Firebird::IUtil* fbUtil();

// A status wrapper that throws Firebird::FbException on any engine error and
// disposes of its status object when it goes out of scope.
class FbStatus {
public:
    FbStatus() : w_(fbMaster()->getStatus()) {}
    ~FbStatus() { w_.dispose(); }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &w_; }
    Firebird::ThrowStatusWrapper* get() { return &w_; }
private:
    Firebird::ThrowStatusWrapper w_;
};

// The engine's message for a failed call, one line per status entry.
QString fbErrorText(Firebird::IStatus* status);
// The first engine error code (isc_login, isc_network_error, ...), 0 when none.
long fbErrorCode(Firebird::IStatus* status);
// True when the status vector holds `code` anywhere.
bool fbHasError(Firebird::IStatus* status, long code);

// Before the first database is opened in this process: points the embedded
// engine's lock folder at a folder this user can write when the default one
// (/tmp/firebird, owned by the firebird system user) is not writable.
void prepareEmbeddedEngine();

// Parameter blocks as the engine reads them.
class ParamBlock {
public:
    explicit ParamBlock(unsigned kind);  // Firebird::IXpbBuilder::DPB, TPB, BPB
    ~ParamBlock();
    ParamBlock(const ParamBlock&) = delete;
    ParamBlock& operator=(const ParamBlock&) = delete;
    void tag(unsigned char t);
    void integer(unsigned char t, int value);
    void string(unsigned char t, const QByteArray& value);
    unsigned length();
    const unsigned char* buffer();
private:
    FbStatus status_;
    Firebird::IXpbBuilder* b_;
};

} // namespace movaro::db::firebird
