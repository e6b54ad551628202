/*
 * Classifies each character of one SQL text once, in the constructor, as code or not and records
 * the parenthesis depth after it. The constructor uses a single left-to-right state machine, so
 * later queries are only table lookups. An upper-cased copy kept beside the text lets findKeyword
 * search without regard to case. sclUpper maps one character to one, so indices in the copy and in
 * the original agree. findKeyword then uses code_ and the neighbouring characters of the original
 * text to reject matches inside literals, comments or longer names.
 */
#include "filter/sqlcodeview.h"

#include <QChar>
#include <algorithm>

namespace movaro {

namespace {

// Code is the only state whose characters count as code. Each other state lasts until its own
// closing delimiter.
enum class State { Code, Literal, DoubleQuoted, BackQuoted, Bracketed, LineComment, BlockComment };

bool isWhitespace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n';
}

// Characters that continue a name: a keyword touching one of these is part of a
// longer name (FROMDATE, UNIONID, MINTOTAL, @FROM, #ORDERS).
bool isNameChar(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'_' || c == U'$' || c == U'#' || c == U'@';
}

std::vector<SclText> wordsOf(std::u32string_view keyword)
{
    std::vector<SclText> words;
    SclText word;
    for (char32_t c : keyword) {
        if (isWhitespace(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

} // namespace

SqlCodeView::SqlCodeView(std::u32string_view text)
    : text_(text), upper_(sclUpper(text)), code_(text.size(), false), depth_(text.size(), 0)
{
    State state = State::Code;
    int depth = 0;
    const size_t n = text_.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = text_[i];
        // next is 0 past the end, so a lone "-" or "/" as the last character stays code.
        const char32_t next = i + 1 < n ? text_[i + 1] : 0;
        bool pairEnds = false;  // the two-character delimiter also covers i + 1
        switch (state) {
        case State::Code:
            // An opening delimiter switches state and leaves code_[i] false. Only characters in
            // the else branch become code.
            if (c == U'\'') state = State::Literal;
            else if (c == U'"') state = State::DoubleQuoted;
            else if (c == U'`') state = State::BackQuoted;
            else if (c == U'[') state = State::Bracketed;
            else if (c == U'-' && next == U'-') { state = State::LineComment; pairEnds = true; }
            else if (c == U'/' && next == U'*') { state = State::BlockComment; pairEnds = true; }
            else {
                code_[i] = true;
                // Only parentheses in code count. An unmatched ")" can drive the depth below zero.
                if (c == U'(') ++depth;
                else if (c == U')') --depth;
            }
            break;
        // The closing delimiter is seen in the quoted state, so it also stays non-code.
        case State::Literal:      if (c == U'\'') state = State::Code; break;
        case State::DoubleQuoted: if (c == U'"') state = State::Code; break;
        case State::BackQuoted:   if (c == U'`') state = State::Code; break;
        case State::Bracketed:    if (c == U']') state = State::Code; break;
        case State::LineComment:
            if (c == U'\n') {
                state = State::Code;
                // The newline that ends a line comment counts as code again, so a keyword on the
                // next line is still found after it.
                code_[i] = true;
            }
            break;
        case State::BlockComment:
            if (c == U'*' && next == U'/') { state = State::Code; pairEnds = true; }
            break;
        }
        // depth_ is stored after the character is counted, which makes depthAt inclusive. For
        // "f(x)" the depths are 0, 1, 1, 0.
        depth_[i] = depth;
        if (pairEnds) {
            ++i;
            depth_[i] = depth;
        }
    }
    endsInLineComment_ = state == State::LineComment;
}

int SqlCodeView::depthAt(int position) const
{
    // Positions past the end read the depth of the last character, which is the depth at the end
    // of the text.
    if (position < 1 || text_.empty())
        return 0;
    return depth_[size_t(std::min(position, length()) - 1)];
}

bool SqlCodeView::isCode(int position) const
{
    return position >= 1 && position <= length() && code_[size_t(position - 1)];
}

int SqlCodeView::findKeyword(std::u32string_view keyword, int from, int* matchedLength) const
{
    *matchedLength = 0;
    // Runs of blanks in the keyword collapse, so "GROUP  BY" and "group by" give the same two
    // words. A blank keyword matches nothing.
    const std::vector<SclText> words = wordsOf(sclUpper(keyword));
    if (words.empty())
        return 0;
    const size_t n = upper_.size();
    size_t at = size_t(std::max(from, 1) - 1);
    while (at < n) {
        const size_t found = upper_.find(words.front(), at);
        if (found == SclText::npos)
            return 0;
        // The next search resumes one character after this candidate, whether or not it is
        // accepted.
        at = found + 1;
        // The first word must begin in code and must not continue a name to its left.
        if (!code_[found] || (found > 0 && isNameChar(text_[found - 1])))
            continue;
        size_t end = found + words.front().size();
        bool matched = true;
        for (size_t w = 1; w < words.size() && matched; ++w) {
            const size_t gap = end;
            while (end < n && isWhitespace(text_[end]))
                ++end;
            // At least one blank must separate consecutive words. For "group\n  by x" the match
            // length is 5 + 3 + 2 = 10.
            matched = end > gap && upper_.compare(end, words[w].size(), words[w]) == 0;
            end += words[w].size();
        }
        // A name character right after the last word rejects the match, as in FROMDATE.
        if (!matched || (end < n && isNameChar(text_[end])))
            continue;
        *matchedLength = int(end - found);
        return int(found) + 1;
    }
    return 0;
}

} // namespace movaro
