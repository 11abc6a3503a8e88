// Colouring rules of the code editor. They follow the language's lexer where it
// matters for what the user sees: only a blank ends a word, so "print<TAB>x" is
// one name to the engine and is not drawn as a keyword.
#include "colouring.h"

#include <array>
#include <string_view>

namespace ZorvicIde {

namespace {

// Splits one line of source bytes into styled runs. colourLine moves left to right, picks the kind
// of token from its first byte, finds its end and hands style and length to a RunBuilder. The
// builder keeps the running offset and joins neighbours of the same style. No state passes from
// one line to the next, so an unclosed string ends with its line.
constexpr std::array<std::string_view, 14> kKeywords = {
    "begin", "call",      "end",    "function", "goto",   "if",     "input",
    "label", "operator",  "print",  "procedure", "repeat", "return", "until",
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The characters that are one-character operators of the standard table.
bool isOperatorChar(char c)
{
    return std::string_view(",=<>&|%+-*/#_^~\\!()[]").find(c) != std::string_view::npos;
}

// A digit or a dot cannot start a word but can continue one, so "x1.5" is one word and not a name
// followed by a number.
bool startsWord(char c)
{
    return !isWhiteSpace(c) && !isOperatorChar(c) && !isDigit(c) && c != '.' && c != '"';
}

bool continuesWord(char c) { return c != ' ' && !isOperatorChar(c) && c != '"'; }

// A number as a stream extraction reads it: digits, a fraction, an exponent.
std::size_t numberEnd(std::string_view line, std::size_t at)
{
    std::size_t i = at;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    if (i < line.size() && line[i] == '.') {
        ++i;
        while (i < line.size() && isDigit(line[i]))
            ++i;
    }
    if (i < line.size() && (line[i] == 'e' || line[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < line.size() && (line[j] == '+' || line[j] == '-'))
            ++j;
        // The exponent counts only if a digit follows the "e" and its optional sign. In "3end" the
        // number stops after "3", and "end" is then read as a keyword.
        if (j < line.size() && isDigit(line[j])) {
            while (j < line.size() && isDigit(line[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

class RunBuilder {
public:
    // Empty runs are dropped and equal neighbours merged, which keeps the runs gapless and
    // different in style. The offset advances in both cases.
    void add(TextStyle style, std::size_t length)
    {
        if (length == 0)
            return;
        if (!runs_.empty() && runs_.back().style == style) {
            runs_.back().length += static_cast<int>(length);
        } else {
            runs_.push_back({position_, static_cast<int>(length), style});
        }
        position_ += static_cast<int>(length);
    }
    std::vector<StyleRun> take() { return std::move(runs_); }

private:
    std::vector<StyleRun> runs_;
    int position_ = 0;
};

} // namespace

bool isColouredKeyword(std::string_view word)
{
    for (std::string_view keyword : kKeywords) {
        if (keyword == word)
            return true;
    }
    return false;
}

std::vector<StyleRun> colourLine(std::string_view line)
{
    RunBuilder runs;
    const std::size_t n = line.size();

    const std::size_t first = line.find_first_not_of(" \t");
    // Only a "%" that is the first non-blank makes a directive, and it takes the whole line,
    // leading blanks included. Elsewhere "%" is a plain operator.
    if (first != std::string_view::npos && line[first] == '%') {
        runs.add(TextStyle::Directive, n);
        return runs.take();
    }

    std::size_t i = 0;
    while (i < n) {
        const char c = line[i];
        // A "//" inside a string never gets here, because the string is consumed whole below.
        if (c == '/' && i + 1 < n && line[i + 1] == '/') {
            runs.add(TextStyle::Comment, n - i);
            break;
        }
        // At least one byte is taken each time round, so the loop ends even on bytes that no
        // branch claims.
        std::size_t end = i + 1;
        TextStyle style = TextStyle::Default;
        if (c == '"') {
            const std::size_t close = line.find('"', i + 1);
            end = close == std::string_view::npos ? n : close + 1;
            style = TextStyle::String;
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(line[i + 1]))) {
            end = numberEnd(line, i);
            style = TextStyle::Number;
        } else if (startsWord(c)) {
            while (end < n && continuesWord(line[end]))
                ++end;
            if (isColouredKeyword(line.substr(i, end - i)))
                style = TextStyle::Keyword;
        }
        runs.add(style, end - i);
        i = end;
    }
    return runs.take();
}

} // namespace ZorvicIde
