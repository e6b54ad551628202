#pragma once
// One SQL text seen as code: which characters are outside string literals, quoted
// names and comments, and how deep in parentheses each character stands. The clause
// parser looks for keywords and counts parentheses only in code, so that a name such
// as 'FROM here' or a "(" in a literal does not move a clause.
#include "filter/sclstrings.h"
#include <vector>

namespace movaro {

class SqlCodeView {
public:
    // Recognised: '...' literals, "..." `...` and [...] names, -- line comments and
    // /* */ block comments. A doubled quote inside a literal reads as two literals
    // side by side, which marks the same characters.
    explicit SqlCodeView(std::u32string_view text);

    int length() const { return int(text_.size()); }

    // "(" minus ")" in code at positions 1 to `position` inclusive; 0 for position 0.
    // Positions beyond the text count as the end.
    int depthAt(int position) const;

    // Whether the character at `position` is code (not inside a literal, quoted name or
    // comment, and not one of their delimiters).
    bool isCode(int position) const;

    // True when the text ends inside a "--" comment: anything appended on the same
    // line would be commented out.
    bool endsInLineComment() const { return endsInLineComment_; }

    // The first occurrence at or after `from` of `keyword` in code, as whole words, in
    // any case; the words of a keyword such as "GROUP BY" match across any run of
    // spaces, tabs and line breaks. Returns the position (0 when none) and the number
    // of characters matched in *matchedLength.
    int findKeyword(std::u32string_view keyword, int from, int* matchedLength) const;

private:
    SclText text_;
    SclText upper_;
    std::vector<bool> code_;
    std::vector<int> depth_;
    bool endsInLineComment_ = false;
};

} // namespace movaro
