/*
 * Encodes rows of Values into single byte buffers and decodes fields back from them, keeping the
 * buffers in a deque of slots indexed by id minus base_. Removed rows leave empty slots, except at
 * the front, where trimDeadEnds() drops them and advances base_. idAt() uses the dense id range
 * while there is no gap, and otherwise a list of live ids rebuilt on demand. bytes_ is the encoded
 * size of every live buffer, recomputed from a buffer's layout when it is replaced or removed.
 */
#include "db/rowstore.h"
#include "db/codepage.h"
#include <cstring>

namespace movaro::db {

namespace {

// Kind bytes: Value::Kind for the usual kinds, and these for the rare forms.
constexpr std::uint8_t kTextUtf16 = 16;    // text that is not valid UTF-16 (a lone surrogate) kept as is

// Time stamp forms after the 8 bytes of the Julian day and 8 of microseconds.
constexpr std::uint8_t kNaive = 0, kZoned = 1, kInvalid = 3;

// Thread-local so that encode(), a const method, can reuse one growing buffer per thread without
// locking.
thread_local std::vector<std::uint8_t> scratch;

// Appends the raw bytes of v in host byte order; memcpy avoids unaligned stores.
template <typename T>
void put(std::vector<std::uint8_t>& b, T v)
{
    const size_t at = b.size();
    b.resize(at + sizeof(T));
    std::memcpy(b.data() + at, &v, sizeof(T));
}

// Reads a T at any alignment.
template <typename T>
T get(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// UTF-16 to UTF-8 without an intermediate array; false on a lone surrogate,
// which UTF-8 cannot carry.
bool putUtf8(std::vector<std::uint8_t>& b, const QString& s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    const size_t start = b.size();
    // Worst case is three bytes per UTF-16 unit; a surrogate pair is two units and takes four
    // bytes.
    b.reserve(start + size_t(n) * 3);
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            b.push_back(std::uint8_t(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A low surrogate first, a high surrogate at the end, or a high surrogate not followed
            // by a low one is lone. The bytes written so far are dropped so that the caller can
            // store the raw UTF-16 instead.
            if (c > 0xDBFF || i + 1 >= n || p[i + 1] < 0xDC00 || p[i + 1] > 0xDFFF) {
                b.resize(start);
                return false;
            }
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
        }
        // Each branch writes the lead and middle bytes, and the last continuation byte below is
        // shared by all lengths: U+00E9 gives 0xC3 then 0xA9.
        if (c < 0x800) {
            b.push_back(std::uint8_t(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            b.push_back(std::uint8_t(0xE0 | (c >> 12)));
            b.push_back(std::uint8_t(0x80 | ((c >> 6) & 0x3F)));
        } else {
            b.push_back(std::uint8_t(0xF0 | (c >> 18)));
            b.push_back(std::uint8_t(0x80 | ((c >> 12) & 0x3F)));
            b.push_back(std::uint8_t(0x80 | ((c >> 6) & 0x3F)));
        }
        b.push_back(std::uint8_t(0x80 | (c & 0x3F)));
    }
    return true;
}

void putBytes(std::vector<std::uint8_t>& b, const char* p, qsizetype n)
{
    b.insert(b.end(), reinterpret_cast<const std::uint8_t*>(p), reinterpret_cast<const std::uint8_t*>(p) + n);
}

// Appends v's bytes to b; returns its kind byte.
std::uint8_t encodeValue(std::vector<std::uint8_t>& b, const Value& v)
{
    using K = Value::Kind;
    // Null writes no bytes, Bool writes 1, and the other fixed kinds write 8. A field's length
    // therefore comes from its end offsets alone.
    switch (v.kind()) {
    case K::Null: break;
    case K::Int: put(b, v.toInt64()); break;
    case K::Double: put(b, v.toDouble()); break;
    case K::Currency: put(b, v.toCurrency().scaled); break;
    case K::Bool: b.push_back(v.toBool() ? 1 : 0); break;
    case K::Decimal:
    case K::Text: {
        const QString s = v.toText();
        if (!putUtf8(b, s)) {
            // Falls back to the raw UTF-16 units, two bytes each, tagged with the rare kind byte.
            putBytes(b, reinterpret_cast<const char*>(s.constData()), s.size() * 2);
            return kTextUtf16;
        }
        break;
    }
    case K::Date: put(b, v.toDate().toJulianDay()); break;
    case K::Time: put(b, v.toTimeOfDay().usec); break;
    case K::DateTime: {
        const Timestamp t = v.toTimestamp();
        // An invalid date stores day 0 and the kInvalid form. A zoned stamp adds a 4-byte offset
        // in seconds, so a date-time field is 17 or 21 bytes.
        put(b, t.date.isValid() ? t.date.toJulianDay() : qint64(0));
        put(b, t.time.usec);
        b.push_back(!t.date.isValid() ? kInvalid : t.zoned ? kZoned : kNaive);
        if (t.zoned)
            put(b, qint32(t.offsetSeconds));
        break;
    }
    case K::Binary: {
        const QByteArray a = v.toBytes();
        putBytes(b, a.constData(), a.size());
        break;
    }
    }
    return std::uint8_t(v.kind());
}

// Inverse of encodeValue. n is the field's byte length from the layout; only text, decimal and
// binary use it, while fixed kinds read their width at p.
Value decodeValue(std::uint8_t kind, const std::uint8_t* p, qsizetype n)
{
    const char* c = reinterpret_cast<const char*>(p);
    switch (kind) {
    case std::uint8_t(Value::Kind::Null): return {};
    case std::uint8_t(Value::Kind::Int): return Value(get<qint64>(p));
    case std::uint8_t(Value::Kind::Double): return Value(get<double>(p));
    case std::uint8_t(Value::Kind::Currency): return Value(Currency{get<qint64>(p)});
    case std::uint8_t(Value::Kind::Bool): return Value(p[0] != 0);
    case std::uint8_t(Value::Kind::Decimal): return Value::fromDecimalText(QString::fromUtf8(c, n));
    case std::uint8_t(Value::Kind::Text): return Value(fromUtf8Value(QByteArrayView(c, n)));
    // n bytes hold n / 2 UTF-16 units.
    case kTextUtf16: return Value(QString(reinterpret_cast<const QChar*>(p), n / 2));
    case std::uint8_t(Value::Kind::Date): return Value(QDate::fromJulianDay(get<qint64>(p)));
    case std::uint8_t(Value::Kind::Time): return Value(TimeOfDay{get<qint64>(p)});
    case std::uint8_t(Value::Kind::DateTime): {
        const TimeOfDay t{get<qint64>(p + 8)};
        switch (p[16]) {
        case kNaive: return Value(Timestamp::naive(QDate::fromJulianDay(get<qint64>(p)), t));
        case kZoned: return Value(Timestamp::withOffset(QDate::fromJulianDay(get<qint64>(p)), t, get<qint32>(p + 17)));
        // kInvalid and any unknown form give a default Timestamp.
        default: return Value(Timestamp{});
        }
    }
    case std::uint8_t(Value::Kind::Binary): return Value(QByteArray(c, n));
    }
    return {};
}

// Buffer layout: [wide flag][kind byte per field][end offset per field, 2 or 4 bytes][field bytes].
struct Layout {
    int n;
    bool wide;
    const std::uint8_t* kinds;
    const std::uint8_t* offsets;
    const std::uint8_t* data;
    // Offsets are 4 bytes when the field bytes exceed 0xFFFF, else 2. For 3 narrow fields the data
    // starts at 1 + 3 + 6 = 10.
    explicit Layout(const std::uint8_t* buf, int fields)
        : n(fields), wide(buf[0] != 0), kinds(buf + 1), offsets(buf + 1 + fields),
          data(buf + 1 + fields + fields * (wide ? 4 : 2)) {}
    // End offsets count from data, so field i spans from end(i - 1) up to end(i).
    quint32 end(int i) const { return wide ? get<quint32>(offsets + 4 * i) : get<quint16>(offsets + 2 * i); }
    quint32 begin(int i) const { return i == 0 ? 0 : end(i - 1); }
    // data - kinds covers the kind bytes and offsets, 1 adds the wide flag, and the last end is
    // the length of all field bytes. This is the same size encode() reported.
    qint64 total() const { return (data - kinds) + 1 + (n ? end(n - 1) : 0); }
    Value value(int i) const { return decodeValue(kinds[i], data + begin(i), qsizetype(end(i) - begin(i))); }
};

} // namespace

// base_ jumps to next_, so ids handed out before the clear are not reused and contains() is false
// for them.
void RowStore::clear()
{
    slots_.clear();
    liveIds_.clear();
    liveIdsValid_ = false;
    base_ = next_;
    live_ = 0;
    bytes_ = 0;
}

// Fields are encoded into the scratch buffer first, because the offset width depends on their
// total size. Fields past the row's end are stored as Null. The result is exactly header plus
// field bytes, and *size is set to that count.
std::unique_ptr<std::uint8_t[]> RowStore::encode(const Row& row, qint64* size) const
{
    const int n = fieldCount_;
    std::vector<std::uint8_t>& b = scratch;
    b.clear();
    thread_local std::vector<std::uint8_t> kindsBuf;
    thread_local std::vector<quint32> ends;
    kindsBuf.resize(size_t(n));
    ends.resize(size_t(n));
    std::uint8_t* k = kindsBuf.data();
    for (int i = 0; i < n; ++i) {
        k[i] = size_t(i) < row.size() ? encodeValue(b, row[size_t(i)]) : std::uint8_t(Value::Kind::Null);
        ends[size_t(i)] = quint32(b.size());
    }
    // 0xFFFF is the largest end a 2-byte offset can hold.
    const bool wide = b.size() > 0xFFFF;
    const size_t header = 1 + size_t(n) + size_t(n) * (wide ? 4 : 2);
    *size = qint64(header + b.size());
    auto out = std::make_unique_for_overwrite<std::uint8_t[]>(header + b.size());
    out[0] = wide ? 1 : 0;
    std::memcpy(out.get() + 1, k, size_t(n));
    std::uint8_t* o = out.get() + 1 + n;
    for (int i = 0; i < n; ++i) {
        if (wide) {
            std::memcpy(o + 4 * i, &ends[size_t(i)], 4);
        } else {
            const quint16 e = quint16(ends[size_t(i)]);
            std::memcpy(o + 2 * i, &e, 2);
        }
    }
    if (!b.empty())
        std::memcpy(out.get() + header, b.data(), b.size());
    // Releases a scratch buffer grown past 1 MiB.
    if (b.capacity() > (1u << 20))
        std::vector<std::uint8_t>().swap(b);  // do not keep one huge value's buffer around
    return out;
}

RowStore::Id RowStore::append(const Row& row)
{
    qint64 size = 0;
    Slot s;
    s.data = encode(row, &size);
    // With no slots left, base_ follows next_ so that the front slot's id stays base_.
    if (slots_.empty())
        base_ = next_;
    slots_.push_back(std::move(s));
    bytes_ += size;
    ++live_;
    // A valid live-id list stays valid by appending, since the new id is the largest.
    if (liveIdsValid_)
        liveIds_.push_back(next_);
    return next_++;
}

// nullptr for ids outside the deque and for removed rows whose slot is left as a gap.
const RowStore::Slot* RowStore::slot(Id id) const
{
    if (id < base_ || id >= base_ + Id(slots_.size()))
        return nullptr;
    const Slot& s = slots_[size_t(id - base_)];
    return s.data ? &s : nullptr;
}

bool RowStore::contains(Id id) const { return slot(id) != nullptr; }

void RowStore::replace(Id id, const Row& row)
{
    const Slot* s = slot(id);
    if (!s)
        return;
    Slot& w = slots_[size_t(id - base_)];
    // The old buffer's size is read from its own layout before it is replaced.
    bytes_ -= Layout(w.data.get(), fieldCount_).total();
    qint64 size = 0;
    w.data = encode(row, &size);
    bytes_ += size;
}

void RowStore::remove(Id id)
{
    if (!slot(id))
        return;
    Slot& w = slots_[size_t(id - base_)];
    bytes_ -= Layout(w.data.get(), fieldCount_).total();
    w.data.reset();
    w.mark = kNoMark;
    --live_;
    // A gap breaks the dense id mapping, so idAt() must rebuild its list.
    liveIdsValid_ = false;
    trimDeadEnds();
}

void RowStore::trimDeadEnds()
{
    // Only the front: ids after the last slot must stay where append() puts them.
    while (!slots_.empty() && !slots_.front().data) {
        slots_.pop_front();
        ++base_;
    }
}

Row RowStore::row(Id id) const
{
    Row r;
    readRow(id, r);
    return r;
}

void RowStore::readRow(Id id, Row& out) const
{
    const Slot* s = slot(id);
    out.resize(size_t(fieldCount_));
    // A missing id gives fieldCount_ Nulls in out's existing storage.
    if (!s) {
        std::fill(out.begin(), out.end(), Value());
        return;
    }
    const Layout l(s->data.get(), fieldCount_);
    for (int i = 0; i < fieldCount_; ++i)
        out[size_t(i)] = l.value(i);
}

Value RowStore::value(Id id, int field) const
{
    const Slot* s = slot(id);
    if (!s || field < 0 || field >= fieldCount_)
        return {};
    return Layout(s->data.get(), fieldCount_).value(field);
}

RowStore::Id RowStore::firstId() const
{
    return slots_.empty() ? 0 : base_;  // the front is never dead
}

RowStore::Id RowStore::nextId(Id id) const
{
    // Starts at base_ for ids before the front and steps over gaps; 0 when no live id follows.
    for (Id i = std::max(id + 1, base_); i < base_ + Id(slots_.size()); ++i)
        if (slots_[size_t(i - base_)].data)
            return i;
    return 0;
}

RowStore::Id RowStore::idAt(qint64 i) const
{
    if (i < 0 || i >= live_)
        return 0;
    // With no gaps, live rows are exactly the slots: base_ 5 and i 2 give id 7.
    if (live_ == qint64(slots_.size()))
        return base_ + i;
    // Rebuilt by walking every live id, then reused until the next remove().
    if (!liveIdsValid_) {
        liveIds_.clear();
        liveIds_.reserve(size_t(live_));
        for (Id id = firstId(); id; id = nextId(id))
            liveIds_.push_back(id);
        liveIdsValid_ = true;
    }
    return liveIds_[size_t(i)];
}

} // namespace movaro::db
