// The filter text of a data set: condition lines joined by AND / OR, parsed once
// into a small tree and evaluated per row with SQL's three-valued logic.
//
//   expr       := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | "(" expr ")" | condition
//   condition  := operand ( compare operand | [NOT] LIKE operand | IS [NOT] NULL )
//   compare    := = | <> | != | < | <= | > | >=
//   operand    := 'text' | number | field | [field] | "field" | NULL | TRUE | FALSE
//
// A field is written as it is named; names are matched without regard to case,
// and the longest name that fits wins, so names with blanks work unquoted. A bare
// word that names no field is an error, caught when the text is set, rather than a
// condition that silently matches nothing.
#include "db/filterexpression.h"
#include "db/dberror.h"
#include <QRegularExpression>
#include <optional>

namespace movaro::db {

namespace {

// A row passes the filter only on True, so Unknown excludes a row just as False does. The two
// differ under NOT and inside AND and OR.
enum class Truth { False, True, Unknown };

// How two operands are compared; chosen once from the field types.
enum class Domain {
    Number,     // integers, decimals, currency, floats
    Text,       // case-sensitive, code point order
    PaddedText, // CHAR fields: trailing blanks do not count, as in SQL
    DateTime,
    Time,
    Bool
};

// Order matters here. Numeric types (auto-increment and currency included) come first. ftTime is
// caught before isDateTimeType, which also contains it. Binary, GUID, unknown and every other type
// fall through to Text.
Domain domainOf(int type)
{
    if (isNumericType(type))
        return Domain::Number;
    if (type == ftBoolean)
        return Domain::Bool;
    if (type == ftTime)
        return Domain::Time;
    if (isDateTimeType(type))
        return Domain::DateTime;
    if (type == ftFixedChar || type == ftFixedWideChar)
        return Domain::PaddedText;
    return Domain::Text;
}

// Supplies the "expected ..." part of parse errors; PaddedText and Text both give "a text".
const char* domainWord(Domain d)
{
    switch (d) {
    case Domain::Number: return "a number";
    case Domain::DateTime: return "a date in apostrophes ('2024-03-31', '31.3.2024', optionally with a time)";
    case Domain::Time: return "a time in apostrophes ('13:45' or '13:45:30')";
    case Domain::Bool: return "TRUE, FALSE or a number";
    default: return "a text";
    }
}

// ---------------------------------------------------------------- numbers

// Splits "[+-]digits[.digits]" into sign, integer digits without leading zeros
// and fraction digits without trailing zeros. False when it is not such a text.
bool splitDecimal(const QString& t, bool* neg, QString* ip, QString* fp)
{
    // For example, "-007.50" gives neg true, ip "7" and fp "5". Exponents are not accepted, so
    // such texts make the caller fall back to doubles.
    int i = 0, n = int(t.size());
    *neg = false;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        *neg = t[i++] == QLatin1Char('-');
    int start = i;
    while (i < n && t[i].isDigit())
        ++i;
    *ip = t.mid(start, i - start);
    fp->clear();
    if (i < n && t[i] == QLatin1Char('.')) {
        int f = ++i;
        while (i < n && t[i].isDigit())
            ++i;
        *fp = t.mid(f, i - f);
    }
    // Trailing characters fail the split, and so do "." or "-" alone, because both digit parts are
    // empty.
    if (i != n || (ip->isEmpty() && fp->isEmpty()))
        return false;
    while (!ip->isEmpty() && ip->front() == QLatin1Char('0'))
        ip->remove(0, 1);
    while (!fp->isEmpty() && fp->back() == QLatin1Char('0'))
        fp->chop(1);
    // Only a value that is all zeros, such as "-0.00", loses its sign.
    if (ip->isEmpty() && fp->isEmpty())
        *neg = false;  // -0 is 0
    return true;
}

// Compares exactly without going through double. It checks the sign first, then the count of
// integer digits (leading zeros are already gone), then those digits, then the fractions padded
// with zeros to one length. For example, "12.5" against "9.75" is decided by 2 digits against 1,
// and "0.1" against "0.10" is equal.
std::optional<int> compareDecimalTexts(const QString& a, const QString& b)
{
    bool na, nb;
    QString ia, fa, ib, fb;
    if (!splitDecimal(a, &na, &ia, &fa) || !splitDecimal(b, &nb, &ib, &fb))
        return std::nullopt;
    if (na != nb)
        return na ? -1 : 1;
    int c = 0;
    if (ia.size() != ib.size())
        c = ia.size() < ib.size() ? -1 : 1;
    else if (int d = ia.compare(ib))
        c = d < 0 ? -1 : 1;
    else {
        int len = int(std::max(fa.size(), fb.size()));
        int e = fa.leftJustified(len, QLatin1Char('0')).compare(fb.leftJustified(len, QLatin1Char('0')));
        c = e < 0 ? -1 : e > 0 ? 1 : 0;
    }
    // Magnitudes were compared above; for two negatives the larger magnitude is the smaller
    // number, so the result flips.
    return na ? -c : c;
}

// A three-way result built from operator< alone: -1, 1, or 0 when neither side is less.
template <typename T>
int order(const T& a, const T& b) { return a < b ? -1 : b < a ? 1 : 0; }

// Reads a number from text: an integer when it is one, an exact decimal when it
// has a point, a double when it has an exponent.
std::optional<Value> numberFromText(const QString& text)
{
    // "42" gives an Int, "42.50" gives an exact decimal from its text, and "1e3" gives a double.
    // An integer too long for toLongLong with no exponent also ends up as a decimal.
    QString t = text.trimmed();
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    if (qint64 i = t.toLongLong(&ok); ok)
        return Value(i);
    if (!t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('E')))
        return Value::fromDecimalText(t);
    double d = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return Value(d);
}

// A stored value in the number domain; nullopt when it holds no number.
std::optional<Value> asNumber(const Value& v)
{
    // Bool counts as 0 or 1 so a boolean field can compare with a number column. Text is parsed so
    // that number texts from loosely typed engines still compare. Any other kind gives nullopt,
    // and the comparison becomes Unknown.
    switch (v.kind()) {
    case Value::Kind::Int:
    case Value::Kind::Double:
    case Value::Kind::Currency:
    case Value::Kind::Decimal: return v;
    case Value::Kind::Bool: return Value(qint64(v.toBool() ? 1 : 0));
    case Value::Kind::Text: return numberFromText(v.toText());
    default: return std::nullopt;
    }
}

std::optional<int> compareNumbers(const Value& x, const Value& y)
{
    auto a = asNumber(x), b = asNumber(y);
    if (!a || !b)
        return std::nullopt;
    // Two ints compare as int64. Without a double on either side, the exact decimal text
    // comparison is tried. Only when that cannot read a text, or a double is involved, are both
    // converted to double.
    if (a->kind() == Value::Kind::Int && b->kind() == Value::Kind::Int)
        return order(a->toInt64(), b->toInt64());
    if (a->kind() != Value::Kind::Double && b->kind() != Value::Kind::Double)
        if (auto c = compareDecimalTexts(a->toText(), b->toText()))
            return c;
    try {
        return order(a->toDouble(), b->toDouble());
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// Only blanks are dropped, not tabs or other white space.
QString withoutTrailingBlanks(QString s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

// Orders two non-NULL values in a domain; nullopt when one of them does not fit
// (a text in a number column of a loosely typed engine): the comparison is unknown.
std::optional<int> compareIn(Domain d, const Value& a, const Value& b)
{
    // A conversion that throws, such as a text that is no date in a DateTime comparison, makes the
    // comparison Unknown for that row only.
    try {
        switch (d) {
        case Domain::Number: return compareNumbers(a, b);
        // QString::compare with its default case sensitivity, by UTF-16 code unit; order reduces
        // the result to -1, 0 or 1.
        case Domain::Text: return order(a.toText().compare(b.toText()), 0);
        case Domain::PaddedText:
            return order(withoutTrailingBlanks(a.toText()).compare(withoutTrailingBlanks(b.toText())), 0);
        case Domain::DateTime: return order(a.toTimestamp().instantKey(), b.toTimestamp().instantKey());
        case Domain::Time: return order(a.toTimeOfDay(), b.toTimeOfDay());
        case Domain::Bool: return order(a.toBool(), b.toBool());
        }
    } catch (const DbError&) {
    }
    return std::nullopt;
}

// SQL LIKE: % any run of characters, _ one character; case-sensitive.
bool likeMatch(QStringView s, QStringView p)
{
    // Matches with backtracking to the last %, without recursion: starP remembers that %, and
    // starS how much of s it has taken. On a mismatch the % takes one more character and matching
    // resumes after it. For s "abcb" and p "%b", the b matches at 1, fails at 2, the % then takes
    // "abc", and the final b matches.
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi] == QLatin1Char('_') || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (starP >= 0) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Trailing % signs match the empty rest, so "ab" matches "ab%".
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

// ---------------------------------------------------------------- tree

struct Operand {
    int field = -1;  // index into the row, or -1 for a constant
    Value constant;

    // A field index past the row's end reads as NULL; a function-local static gives that NULL a
    // reference to return.
    const Value& get(const Row& row) const
    {
        static const Value null;
        if (field < 0)
            return constant;
        return size_t(field) < row.size() ? row[size_t(field)] : null;
    }
};

class Node {
public:
    virtual ~Node() = default;
    virtual Truth eval(const Row& row) const = 0;
};
using NodePtr = std::unique_ptr<Node>;

class NotNode : public Node {
public:
    explicit NotNode(NodePtr inner) : inner_(std::move(inner)) {}
    Truth eval(const Row& row) const override
    {
        Truth t = inner_->eval(row);
        // NOT keeps Unknown as it is, so NOT(X = 1) also leaves out rows where X is NULL.
        return t == Truth::Unknown ? t : t == Truth::True ? Truth::False : Truth::True;
    }
private:
    NodePtr inner_;
};

// AND (all must hold) or OR (one must hold), over any number of terms.
class JunctionNode : public Node {
public:
    JunctionNode(bool isAnd, std::vector<NodePtr> terms) : isAnd_(isAnd), terms_(std::move(terms)) {}
    // AND stops at the first False and OR at the first True. Otherwise any Unknown term makes the
    // whole result Unknown, so TRUE AND (NULL comparison) excludes the row.
    Truth eval(const Row& row) const override
    {
        const Truth decisive = isAnd_ ? Truth::False : Truth::True;
        bool unknown = false;
        for (const auto& t : terms_) {
            Truth v = t->eval(row);
            if (v == decisive)
                return decisive;
            unknown = unknown || v == Truth::Unknown;
        }
        return unknown ? Truth::Unknown : isAnd_ ? Truth::True : Truth::False;
    }
private:
    bool isAnd_;
    std::vector<NodePtr> terms_;
};

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

class CompareNode : public Node {
public:
    CompareNode(CompareOp op, Domain d, Operand l, Operand r) : op_(op), domain_(d), l_(std::move(l)), r_(std::move(r)) {}
    Truth eval(const Row& row) const override
    {
        const Value& a = l_.get(row);
        const Value& b = r_.get(row);
        // A NULL on either side makes the result Unknown, so "X = NULL" never matches; only IS
        // NULL finds NULLs.
        if (a.isNull() || b.isNull())
            return Truth::Unknown;
        std::optional<int> c = compareIn(domain_, a, b);
        if (!c)
            return Truth::Unknown;
        bool r = false;
        switch (op_) {
        case CompareOp::Eq: r = *c == 0; break;
        case CompareOp::Ne: r = *c != 0; break;
        case CompareOp::Lt: r = *c < 0; break;
        case CompareOp::Le: r = *c <= 0; break;
        case CompareOp::Gt: r = *c > 0; break;
        case CompareOp::Ge: r = *c >= 0; break;
        }
        return r ? Truth::True : Truth::False;
    }
private:
    CompareOp op_;
    Domain domain_;
    Operand l_, r_;
};

class LikeNode : public Node {
public:
    LikeNode(bool negated, Operand value, Operand pattern)
        : negated_(negated), value_(std::move(value)), pattern_(std::move(pattern)) {}
    Truth eval(const Row& row) const override
    {
        const Value& v = value_.get(row);
        const Value& p = pattern_.get(row);
        if (v.isNull() || p.isNull())
            return Truth::Unknown;
        // Both sides are compared by their text form, so LIKE on a number column matches the
        // digits as toText writes them.
        bool m = likeMatch(v.toText(), p.toText());
        // negated flips only a definite match; a NULL operand stays Unknown under NOT LIKE too.
        return m != negated_ ? Truth::True : Truth::False;
    }
private:
    bool negated_;
    Operand value_, pattern_;
};

class IsNullNode : public Node {
public:
    IsNullNode(bool negated, Operand v) : negated_(negated), v_(std::move(v)) {}
    Truth eval(const Row& row) const override
    {
        // IS [NOT] NULL is the one condition that is never Unknown.
        return v_.get(row).isNull() != negated_ ? Truth::True : Truth::False;
    }
private:
    bool negated_;
    Operand v_;
};

class Predicate : public RowPredicate {
public:
    explicit Predicate(NodePtr root) : root_(std::move(root)) {}
    // With no root, as for a blank filter text, every row matches.
    bool matches(const Row& row) const override { return !root_ || root_->eval(row) == Truth::True; }
private:
    NodePtr root_;
};

// ---------------------------------------------------------------- parser

bool isWordChar(QChar c)
{
    // _, $, # and @ count as word characters, so names holding them read as one word, and keywords
    // are recognised only as whole words.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')
        || c == QLatin1Char('@');
}

// An operand as parsed, before it is fitted to the other side of its condition.
struct Parsed {
    // Null is also the default kind, so an operand that is not filled in behaves as a NULL
    // literal.
    enum class Kind { Field, Text, Number, Null, Bool } kind = Kind::Null;
    int field = -1;
    QString text;  // the literal as written (text without its apostrophes)
    bool boolean = false;
    // Where the operand starts in the text, for error positions when it is fitted to a domain
    // later.
    int pos = 0;
};

class Parser {
public:
    Parser(const QString& s, const FieldDefs& fields) : s_(s), fields_(fields) {}

    // The whole text must be consumed: "A = 1 B" fails at B with "AND, OR or the end of the text".
    NodePtr parseAll()
    {
        NodePtr root = parseOr();
        skipBlanks();
        if (pos_ < s_.size())
            fail(pos_, QStringLiteral("AND, OR or the end of the text"));
        return root;
    }

private:
    // Bounds recursion through parseNot, so deeply nested brackets or NOTs throw DbError instead
    // of exhausting the stack.
    static constexpr int kMaxDepth = 200;

    [[noreturn]] void fail(qsizetype at, const QString& expected) const
    {
        throw DbError(QStringLiteral("Filter text, %1: expected %2, found %3").arg(where(at), expected, found(at)));
    }

    [[noreturn]] void failText(qsizetype at, const QString& text) const
    {
        throw DbError(QStringLiteral("Filter text, %1: %2").arg(where(at), text));
    }

    QString where(qsizetype at) const
    {
        // Position and column are 1-based. A \r does not advance the column, so CRLF and LF texts
        // report the same columns.
        int line = 1, col = 1;
        for (qsizetype i = 0; i < at && i < s_.size(); ++i) {
            if (s_[i] == QLatin1Char('\n')) {
                ++line;
                col = 1;
            } else if (s_[i] != QLatin1Char('\r')) {
                ++col;
            }
        }
        return QStringLiteral("position %1 (line %2, column %3)").arg(at + 1).arg(line).arg(col);
    }

    QString found(qsizetype at) const
    {
        if (at >= s_.size())
            return QStringLiteral("the end of the text");
        // Shows the whole word at the error position, or a single character when no word starts
        // there.
        qsizetype e = at;
        while (e < s_.size() && isWordChar(s_[e]))
            ++e;
        if (e == at)
            e = at + 1;
        return QLatin1Char('"') + s_.mid(at, e - at) + QLatin1Char('"');
    }

    void skipBlanks()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }

    bool atWord(const char* word) const
    {
        QLatin1String w(word);
        if (s_.size() - pos_ < w.size())
            return false;
        if (QStringView(s_).mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        // Requires the end of the text or a non-word character after the word, so "ORDER" is not
        // read as OR nor "ISBN" as IS.
        return pos_ + w.size() == s_.size() || !isWordChar(s_[pos_ + w.size()]);
    }

    bool acceptWord(const char* word)
    {
        skipBlanks();
        if (!atWord(word))
            return false;
        // Advances by the word's length as written; atWord has already matched it there in any
        // letter case.
        pos_ += qsizetype(qstrlen(word));
        return true;
    }

    bool acceptChar(QLatin1Char c)
    {
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void enter()
    {
        if (++depth_ > kMaxDepth)
            failText(pos_, QStringLiteral("brackets or NOTs are nested more than %1 deep").arg(kMaxDepth));
    }

    NodePtr parseOr()
    {
        std::vector<NodePtr> terms;
        terms.push_back(parseAnd());
        while (acceptWord("OR"))
            terms.push_back(parseAnd());
        // A single term is returned as it is, so a plain condition gets no junction node.
        if (terms.size() == 1)
            return std::move(terms.front());
        return std::make_unique<JunctionNode>(false, std::move(terms));
    }

    NodePtr parseAnd()
    {
        std::vector<NodePtr> terms;
        terms.push_back(parseNot());
        while (acceptWord("AND"))
            terms.push_back(parseNot());
        if (terms.size() == 1)
            return std::move(terms.front());
        return std::make_unique<JunctionNode>(true, std::move(terms));
    }

    NodePtr parseNot()
    {
        // Depth counts every pass through parseNot, including nested NOTs and brackets. An error
        // throws and leaves the count raised, but the parser is not used again after that.
        enter();
        NodePtr n;
        if (acceptWord("NOT")) {
            n = std::make_unique<NotNode>(parseNot());
        } else if (acceptChar(QLatin1Char('('))) {
            n = parseOr();
            if (!acceptChar(QLatin1Char(')')))
                fail(pos_, QStringLiteral("\")\", AND or OR"));
        } else {
            n = parseCondition();
        }
        --depth_;
        return n;
    }

    NodePtr parseCondition()
    {
        Parsed left = parseOperand();
        skipBlanks();
        // Saved before the IS and NOT attempts, so a missing operator is reported where the
        // operator should begin.
        qsizetype opPos = pos_;
        if (acceptWord("IS")) {
            bool negated = acceptWord("NOT");
            if (!acceptWord("NULL"))
                fail(pos_, negated ? QStringLiteral("NULL") : QStringLiteral("NULL or NOT NULL"));
            // IS NULL accepts any operand; the Text domain matters only when the operand is a TRUE
            // or FALSE literal, and a number or text literal is simply never NULL.
            return std::make_unique<IsNullNode>(negated, constantFor(left, Domain::Text));
        }
        // After a left operand, NOT can only start NOT LIKE, and anything else after it is an
        // error asking for LIKE.
        bool notLike = acceptWord("NOT");
        if (notLike || atWord("LIKE")) {
            if (!acceptWord("LIKE"))
                fail(pos_, QStringLiteral("LIKE"));
            Parsed pattern = parseOperand();
            // Both LIKE operands are fitted to the Text domain, so a number pattern keeps its
            // written text, and TRUE becomes "True".
            return std::make_unique<LikeNode>(notLike, constantFor(left, Domain::Text), constantFor(pattern, Domain::Text));
        }
        std::optional<CompareOp> op = parseCompareOp();
        if (!op)
            fail(opPos, QStringLiteral("a comparison (=, <>, <, <=, >, >=, LIKE, IS NULL or IS NOT NULL)"));
        Parsed right = parseOperand();
        Domain d = domainFor(left, right);
        Operand l = constantFor(left, d), r = constantFor(right, d);
        // For example, in "PRICE > 1.5" with PRICE of float type, the decimal 1.5 becomes the
        // double 1.5 once, so compareNumbers compares doubles for every row instead of going
        // through texts.
        if (d == Domain::Number) {
            // A float column compares as doubles; reading the constant once saves it per row.
            asDoubleBeside(l, r);
            asDoubleBeside(r, l);
        }
        return std::make_unique<CompareNode>(*op, d, std::move(l), std::move(r));
    }

    void asDoubleBeside(Operand& constant, const Operand& other) const
    {
        // Only a non-NULL constant beside a field of float type is converted; if the conversion
        // throws, the constant stays as it was.
        if (constant.field >= 0 || constant.constant.isNull() || other.field < 0
            || !isFloatType(fields_[other.field].type))
            return;
        try {
            constant.constant = Value(constant.constant.toDouble());
        } catch (const DbError&) {
        }
    }

    std::optional<CompareOp> parseCompareOp()
    {
        // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
        static const struct { const char* text; CompareOp op; } ops[] = {
            {"<>", CompareOp::Ne}, {"!=", CompareOp::Ne}, {"<=", CompareOp::Le}, {">=", CompareOp::Ge},
            {"=", CompareOp::Eq},  {"<", CompareOp::Lt},  {">", CompareOp::Gt}};
        for (const auto& o : ops) {
            QLatin1String t(o.text);
            // No blanks are skipped here, because parseCondition already skipped them before
            // recording opPos.
            if (QStringView(s_).mid(pos_).startsWith(t)) {
                pos_ += t.size();
                return o.op;
            }
        }
        return std::nullopt;
    }

    Parsed parseOperand()
    {
        skipBlanks();
        Parsed p;
        p.pos = int(pos_);
        const QString expected = QStringLiteral("a field name or a value");
        if (pos_ >= s_.size())
            fail(pos_, expected);
        QChar c = s_[pos_];
        if (c == QLatin1Char('\'')) {
            p.kind = Parsed::Kind::Text;
            p.text = quoted(QLatin1Char('\''), QStringLiteral("text"));
            return p;
        }
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            qsizetype at = pos_;
            QString name = c == QLatin1Char('[') ? bracketed() : quoted(QLatin1Char('"'), QStringLiteral("field name"));
            p.kind = Parsed::Kind::Field;
            p.field = fieldNamed(name);
            if (p.field < 0)
                failText(at, QStringLiteral("\"%1\" is not a field of the data set").arg(name));
            return p;
        }
        // A digit, point or sign tries a number, which must end at a non-word character. "12abc"
        // is therefore no number and, since it starts with a digit, goes on to the field lookup. A
        // lone "-" or "." is an error.
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')) {
            static const QRegularExpression num(QStringLiteral("[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
            auto m = num.match(s_, pos_, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch() && (m.capturedEnd() == s_.size() || !isWordChar(s_[m.capturedEnd()]))) {
                p.kind = Parsed::Kind::Number;
                p.text = m.captured();
                pos_ = m.capturedEnd();
                return p;
            }
            if (!c.isDigit())
                fail(pos_, expected);
        }
        if (!isWordChar(c))
            fail(pos_, expected);
        // Field names are tried before NULL, TRUE and FALSE, so a field named with one of those
        // words is read as the field.
        if (int f = longestFieldAt(pos_); f >= 0) {
            p.kind = Parsed::Kind::Field;
            p.field = f;
            // Advances by the length of the matched name, because longestFieldAt matched exactly
            // that many characters at this position.
            pos_ += fields_[f].name.size();
            return p;
        }
        qsizetype e = pos_;
        while (e < s_.size() && isWordChar(s_[e]))
            ++e;
        QString word = s_.mid(pos_, e - pos_);
        QString upper = word.toUpper();
        if (upper == QLatin1String("NULL") || upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
            p.kind = upper == QLatin1String("NULL") ? Parsed::Kind::Null : Parsed::Kind::Bool;
            p.boolean = upper == QLatin1String("TRUE");
            p.text = word;
            pos_ = e;
            return p;
        }
        static const QStringList keywords = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                             QStringLiteral("LIKE"), QStringLiteral("IS")};
        // A keyword where an operand belongs, as in "A = AND", gets the general "a field name or a
        // value" error.
        if (keywords.contains(upper))
            fail(pos_, expected);
        // A bare word that is no field fails here, when the text is compiled, and the message
        // points to apostrophes for text values.
        failText(pos_, QStringLiteral("\"%1\" is not a field of the data set (a text value is written in apostrophes)")
                           .arg(word));
    }

    // Reads a text between `q`s where a doubled `q` stands for one.
    QString quoted(QChar q, const QString& what)
    {
        qsizetype start = pos_;
        QString out;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size())
                failText(start, QStringLiteral("the %1 that starts here has no closing %2").arg(what, q));
            if (s_[pos_] == q) {
                // A doubled quote character stands for one: 'O''Brien' reads as O'Brien, and
                // "a""b" names the field a"b.
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
                    out += q;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return out;
            }
            out += s_[pos_++];
        }
    }

    QString bracketed()
    {
        qsizetype start = pos_;
        // Bracketed names have no escape; the first "]" ends the name, so a name holding "]" must
        // be written in double quotes.
        qsizetype end = s_.indexOf(QLatin1Char(']'), pos_ + 1);
        if (end < 0)
            failText(start, QStringLiteral("the field name that starts here has no closing \"]\""));
        QString name = s_.mid(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return name;
    }

    // An exact-case match returns at once. Otherwise the first case-insensitive match wins, or -1
    // if there is none.
    int fieldNamed(const QString& name) const
    {
        int loose = -1;
        for (int i = 0; i < int(fields_.size()); ++i) {
            if (fields_[i].name == name)
                return i;
            if (loose < 0 && fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
                loose = i;
        }
        return loose;
    }

    // The field whose name is written at `at`: the longest that fits, an exact
    // match of letter case before a loose one.
    int longestFieldAt(qsizetype at) const
    {
        // For example, with fields "ORDER" and "ORDER DATE", the text "order date > '1.1.2024'"
        // fits both loosely, and the longer "ORDER DATE" wins. Between names of equal length, an
        // exact-case match replaces a loose one.
        int best = -1;
        bool bestExact = false;
        QStringView rest = QStringView(s_).mid(at);
        for (int i = 0; i < int(fields_.size()); ++i) {
            const QString& n = fields_[i].name;
            if (n.isEmpty() || !rest.startsWith(n, Qt::CaseInsensitive))
                continue;
            // The boundary check applies only when the name ends in a word character, so "ID" does
            // not match inside "IDX". A name ending in another character may be followed by
            // anything.
            if (n.size() < rest.size() && isWordChar(n.back()) && isWordChar(rest[n.size()]))
                continue;
            bool exact = rest.startsWith(n);
            if (best < 0 || n.size() > fields_[best].name.size()
                || (n.size() == fields_[best].name.size() && exact && !bestExact)) {
                best = i;
                bestExact = exact;
            }
        }
        return best;
    }

    // Two fields of the same domain keep it; two text kinds give PaddedText; number with bool
    // gives Number; any other mix compares as text. A field beside a literal or NULL takes the
    // field's domain. Two literals give Number or Bool only when both are of that kind, and Text
    // otherwise.
    Domain domainFor(const Parsed& l, const Parsed& r) const
    {
        bool lf = l.kind == Parsed::Kind::Field, rf = r.kind == Parsed::Kind::Field;
        if (lf && rf) {
            Domain a = domainOf(fields_[l.field].type), b = domainOf(fields_[r.field].type);
            auto texty = [](Domain d) { return d == Domain::Text || d == Domain::PaddedText; };
            if (a == b)
                return a;
            if (texty(a) && texty(b))
                return Domain::PaddedText;
            if ((a == Domain::Number && b == Domain::Bool) || (a == Domain::Bool && b == Domain::Number))
                return Domain::Number;
            return Domain::Text;
        }
        if (lf)
            return domainOf(fields_[l.field].type);
        if (rf)
            return domainOf(fields_[r.field].type);
        if (l.kind == Parsed::Kind::Number && r.kind == Parsed::Kind::Number)
            return Domain::Number;
        if (l.kind == Parsed::Kind::Bool && r.kind == Parsed::Kind::Bool)
            return Domain::Bool;
        return Domain::Text;
    }

    // Fits a parsed operand to the domain of its comparison, so that rows need no
    // parsing. A literal that cannot be read in that domain is an error here.
    Operand constantFor(const Parsed& p, Domain d) const
    {
        Operand o;
        switch (p.kind) {
        case Parsed::Kind::Field:
            o.field = p.field;
            return o;
        case Parsed::Kind::Null:
            return o;
        case Parsed::Kind::Bool:
            // TRUE and FALSE give a truth value in Bool, 1 or 0 in Number, and the texts "True" or
            // "False" in text domains; in a date or time domain they are an error at compile time.
            if (d == Domain::Bool)
                o.constant = Value(p.boolean);
            else if (d == Domain::Number)
                o.constant = Value(qint64(p.boolean ? 1 : 0));
            else if (d == Domain::Text || d == Domain::PaddedText)
                o.constant = Value(p.boolean ? QStringLiteral("True") : QStringLiteral("False"));
            else
                failText(p.pos, QStringLiteral("expected %1, found \"%2\"").arg(QLatin1String(domainWord(d)), p.text));
            return o;
        case Parsed::Kind::Number:
        case Parsed::Kind::Text:
            break;
        }
        const bool isText = p.kind == Parsed::Kind::Text;
        auto wrong = [&]() {
            failText(p.pos, QStringLiteral("expected %1, found %2")
                                .arg(QLatin1String(domainWord(d)), isText ? QLatin1Char('\'') + p.text + QLatin1Char('\'')
                                                                         : QLatin1Char('"') + p.text + QLatin1Char('"')));
        };
        switch (d) {
        case Domain::Text:
        case Domain::PaddedText:
            // A literal is kept as written, so the number 1.50 compared with a text column is the
            // text "1.50".
            o.constant = Value(p.text);
            break;
        case Domain::Number: {
            // In a number domain a text literal is parsed too: '12' beside a number column reads
            // as 12, while 'abc' is an error.
            auto n = numberFromText(p.text);
            if (!n)
                wrong();
            o.constant = *n;
            break;
        }
        case Domain::Bool:
            try {
                // Value::toBool decides which texts and numbers count as truth values; whatever it
                // refuses is a compile error.
                o.constant = Value(Value(p.text).toBool());
            } catch (const DbError&) {
                wrong();
            }
            break;
        case Domain::DateTime:
        case Domain::Time:
            // Dates and times must be in apostrophes, so a bare 2024 beside a date column is
            // refused.
            if (!isText)
                wrong();
            try {
                const Timestamp ts = Value(p.text).toTimestamp();
                // The Time domain keeps only the time part of the parsed timestamp, matching how
                // compareIn orders time values.
                o.constant = d == Domain::Time ? Value(ts.time) : Value(ts);
            } catch (const DbError&) {
                wrong();
            }
            break;
        }
        return o;
    }

    // These are references, so the parser must not outlive the text and the field list;
    // compileFilter uses it only within the call.
    const QString& s_;
    const FieldDefs& fields_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};

} // namespace

std::unique_ptr<RowPredicate> compileFilter(const QString& text, const FieldDefs& fields)
{
    // A blank or all-white text gives a predicate with no tree, which matches every row.
    if (text.trimmed().isEmpty())
        return std::make_unique<Predicate>(nullptr);
    Parser parser(text, fields);
    return std::make_unique<Predicate>(parser.parseAll());
}

} // namespace movaro::db
