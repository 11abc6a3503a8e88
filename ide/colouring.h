// Colouring rules of the code editor: one line's bytes in, style runs out.
#pragma once

#include <string_view>
#include <vector>

namespace ZorvicIde {

// Style numbers double as the lexer's QScintilla style numbers.
enum class TextStyle : int {
    Default = 0,
    Keyword = 1,
    Directive = 2,
    Comment = 3,
    String = 4,
    Number = 5,
};
constexpr int kStyleCount = 6;

struct StyleRun {
    int start = 0;  // byte offset in the line
    int length = 0; // in bytes
    TextStyle style = TextStyle::Default;
    bool operator==(const StyleRun &) const = default;
};

// `line` is one line without its line break. The runs cover it from its first to
// its last byte, in order and without gaps; neighbouring runs differ in style.
std::vector<StyleRun> colourLine(std::string_view line);

// The keywords drawn in bold; "exit" is a statement but is not among them.
bool isColouredKeyword(std::string_view word);

} // namespace ZorvicIde
