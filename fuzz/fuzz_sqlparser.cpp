// Feeds random text to every operation of the SQL clause parser and its string helpers.
// A parser error is an answer; a crash, a hang, a sanitizer report, another exception
// or a broken invariant below is a finding.
#include "filter/sclselectparser.h"
#include "filter/sqlcodeview.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace movaro;

namespace {

// The using-declarations give public access to these TCommonParserFunctions helpers, so the fuzzer
// can call them directly. The class adds no state.
class OpenParser : public TSelectParser {
public:
    using TCommonParserFunctions::CreateNewClause;
    using TCommonParserFunctions::ExistsClause;
    using TCommonParserFunctions::GetClauseCoordinates;
    using TCommonParserFunctions::GetClauseEnd;
    using TCommonParserFunctions::GetClauseIndex;
    using TCommonParserFunctions::GetClauseStart;
    using TCommonParserFunctions::GetClauseText;
    using TCommonParserFunctions::GetNestLevel;
    using TCommonParserFunctions::GetPrevExistingClauseEnd;
    using TCommonParserFunctions::GetPreviousClauseName;
    using TCommonParserFunctions::GetReplacedClause;
    using TCommonParserFunctions::IsOneParenthesesExpresion;
};

// Aborting makes the fuzzer record the input as a finding, with the broken invariant named on
// standard error.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// An empty part is always found, so an empty clause text passes this check.
bool contains(const SclText& text, const SclText& part)
{
    return text.find(part) != SclText::npos;
}

// Only SclParseError is swallowed. Any other exception escapes and counts as a finding.
template <typename Action>
void tolerateParseErrors(Action action)
{
    try {
        action();
    } catch (const SclParseError&) {
    }
}

// Text in which every keyword the parser finds is a keyword of the statement: no
// quotes, comments or parentheses.
bool isPlainStatement(const SclText& text)
{
    for (char32_t c : text) {
        const bool allowed = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')
            || c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U',' || c == U'=' || c == U'*';
        if (!allowed)
            return false;
    }
    return true;
}

// True for text made only of digits, spaces, '=' and '+' that has at least one digit. For example,
// "1 = 1" passes, while "" and " + " fail. Such text cannot hold a keyword.
bool isPlainContents(const SclText& text)
{
    bool digit = false;
    for (char32_t c : text) {
        if (c >= U'0' && c <= U'9')
            digit = true;
        else if (c != U' ' && c != U'=' && c != U'+')
            return false;
    }
    return digit;
}

// start runs from -2 to length+3, past both ends of the text. The checks accept results between 0
// or 1 and length or length+1.
void fuzzStrings(FuzzedDataProvider& in, const QString& text, const QString& other)
{
    const SclText source = toSclText(text);
    const int length = int(source.size());
    const int start = in.ConsumeIntegralInRange(-2, length + 3);

    const int found = StrPosEx(other, text, start, in.ConsumeBool());
    check(found >= 0 && found <= length, "StrPosEx in range");

    // Splitting on an empty string gives each character as its own element once empty parts are
    // dropped. For example, "ab" becomes {"a", "b"}.
    const QStringList set = other.split(QString(), Qt::SkipEmptyParts);
    const int next = StrFindNextCharOtherThan(text, start, set);
    // The result may not fall before start, or before 1 when start is smaller. It may not pass one
    // beyond the end unless start already lies there.
    check(next >= std::max(start, 1) && next <= std::max(length + 1, start), "StrFindNextCharOtherThan in range");
    StrIsStrInArray(text, set, in.ConsumeBool());

    // position is passed in and updated by the call, so it is checked against the length of the
    // replaced text.
    int position = start;
    const QString replaced = StrReplaceSequenceBy(text, position, set, other);
    check(position >= 1 && position <= int(toSclText(replaced).size()) + 1, "StrReplaceSequenceBy position");
}

void fuzzClauseLayer(FuzzedDataProvider& in, const OpenParser& parser, const SclText& command, const SclText& name)
{
    const int length = int(command.size());
    const bool firstChar = in.ConsumeBool();

    const int start = parser.GetClauseStart(command, name, firstChar);
    check(start >= 0 && start <= length + 1, "GetClauseStart in range");
    const int end = parser.GetClauseEnd(command, in.ConsumeIntegralInRange(-1, length + 1));
    check(end >= 1 && end <= length + 1, "GetClauseEnd in range");
    const int depth = parser.GetNestLevel(command, in.ConsumeIntegralInRange(-1, length + 1));
    // The nest level may go negative when closing parentheses outnumber opening ones. It is only
    // required to stay within ±length.
    check(depth >= -length && depth <= length, "GetNestLevel bounded");
    parser.IsOneParenthesesExpresion(command);
    parser.ExistsClause(command, name);
    check(contains(command, parser.GetClauseText(command, name)), "GetClauseText is part of the command");

    // The helper takes the text by non-const reference, so it works on a copy. The ordering check
    // runs only if no parse error was thrown.
    SclText coordinates = command;
    int clauseStart = 0;
    int clauseEnd = 0;
    tolerateParseErrors([&] {
        parser.GetClauseCoordinates(coordinates, name, clauseStart, clauseEnd, in.ConsumeBool(), firstChar);
        check(clauseStart <= clauseEnd && clauseEnd <= int(coordinates.size()) + 1, "coordinates ordered");
    });
    // The clause is replaced once by a marker text and once by its own name.
    tolerateParseErrors([&] { parser.GetReplacedClause(command, name, toSclText(QStringLiteral("~-~"))); });
    tolerateParseErrors([&] { parser.GetReplacedClause(command, name, name); });
    tolerateParseErrors([&] {
        SclText created = command;
        parser.CreateNewClause(created, name);
    });
    tolerateParseErrors([&] { parser.GetClauseIndex(name); });
    tolerateParseErrors([&] { parser.GetPreviousClauseName(name); });
    tolerateParseErrors([&] { parser.GetPrevExistingClauseEnd(command, name); });
}

void fuzzSelectParser(FuzzedDataProvider& in, const QString& command, const QString& contents)
{
    // The clause is cast from 0..7 and the operator from 0..3. Each option is included on a coin
    // flip. part ranges from -2 to 4 to cover negative indexes and parts beyond the union.
    const auto clause = TSqlSelectClause(in.ConsumeIntegralInRange(0, 7));
    const auto op = TSqlOperator(in.ConsumeIntegralInRange(0, 3));
    TSetClauseOptions options;
    for (TSetClauseOption option :
         {scoReplace, scoAddToBegin, scoAddToEnd, scoNoOperandParentheses, scoNoExistingClauseParentheses}) {
        if (in.ConsumeBool())
            options.insert(option);
    }
    const int part = in.ConsumeIntegralInRange(-2, 4);

    TSelectParser parser;
    parser.Command = command;
    tolerateParseErrors([&] {
        // A command must split into at least one subselect, with as many connectors as subselects.
        // Each part's clause must come from the command text.
        const TUnionParts parts = parser.GetUnionParts();
        check(!parts.Subselects.isEmpty() && parts.Subselects.size() == parts.Connectors.size(), "parts paired");
        parser.JoinUnionParts(parts);
        for (int i = 0; i < parts.Subselects.size(); ++i)
            check(contains(toSclText(command), toSclText(parser.GetClause(clause, i))), "clause is in the command");
    });
    tolerateParseErrors([&] { parser.GetClause(clause, part); });
    tolerateParseErrors([&] { parser.SetClause(clause, contents, op, options, part); });
    tolerateParseErrors([&] { parser.SetUnionSubselect(contents, part); });
    tolerateParseErrors([&] { TBaseSelectParser::ModifyClause(clause, command, contents, op, options, part); });

    // In a statement without quotes, comments or parentheses, contents that hold no
    // keyword read back as they were set.
    const SclText plainContents = sclTrim(toSclText(contents));
    // The read-back check runs only when the command and the trimmed contents are both plain.
    // Otherwise a keyword inside them could move clause boundaries.
    if (!isPlainStatement(toSclText(command)) || !isPlainContents(plainContents))
        return;
    TSelectParser plain;
    plain.Command = command;
    tolerateParseErrors([&] {
        plain.SetClause(clause, contents, sopNone, {scoReplace}, part);
        const int parts = int(plain.GetUnionParts().Subselects.size());
        // The check reads ORDER BY and option clauses, and any clause set with part -1, from the
        // last union part. Every other clause is read from part itself.
        const int editedPart = clause == sclOrderBy || clause == sclOption || part == -1 ? parts - 1 : part;
        check(sclTrim(toSclText(plain.GetClause(clause, editedPart))) == plainContents, "replaced clause reads back");
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is split into contents (up to 48 bytes), a name (up to 12), two selector bytes, 16
    // choice bytes, and the command from the rest.
    FuzzedDataProvider in(data, size);
    const QString contents = QString::fromUtf8(in.ConsumeRandomLengthString(48));
    const QString name = QString::fromUtf8(in.ConsumeRandomLengthString(12));
    const uint16_t selectors = in.ConsumeIntegral<uint16_t>();
    // The remaining choices come from a provider of their own, so that the command
    // text stays what the end of the input says.
    const std::vector<uint8_t> choices = in.ConsumeBytes<uint8_t>(16);
    const QString command = QString::fromUtf8(in.ConsumeRemainingBytesAsString());
    // pick draws only from the 16 choice bytes. When they run out, it yields defaults instead of
    // eating into the command.
    FuzzedDataProvider pick(choices.data(), choices.size());

    fuzzStrings(pick, command, contents);
    const OpenParser parser;
    // If bit 0 of selectors is set, the fuzzed name is used. Otherwise the remaining bits modulo 8
    // choose a known clause name. For example, selectors 4 gives SQLSELECT_CLAUSE[2], and
    // selectors 5 gives the fuzzed name.
    const SclText clauseName = (selectors & 1) ? toSclText(name) : SclText(SQLSELECT_CLAUSE[(selectors >> 1) % 8]);
    fuzzClauseLayer(pick, parser, toSclText(command), clauseName);
    fuzzSelectParser(pick, command, contents);
    return 0;
}
