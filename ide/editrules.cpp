// Editing rules of the code editor.
#include "editrules.h"

#include <iterator>

namespace ZorvicIde {

namespace {
// Works out the columns that Tab and Backspace move to, from plain text and numbers alone.
constexpr int kFirstTabStops[] = {8, 16};
constexpr int kSpacesInTab = 4;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
} // namespace

int nextTabStop(int column)
{
    for (int stop : kFirstTabStops) {
        if (column < stop)
            return stop;
    }
    const int last = kFirstTabStops[std::size(kFirstTabStops) - 1];
    // Always moves on, even from a stop: 16 gives 20, and 17 gives 20 too.
    return last + ((column - last) / kSpacesInTab + 1) * kSpacesInTab;
}

int smartTabColumn(std::string_view lineAbove, int column)
{
    for (int i = column + 1; i < static_cast<int>(lineAbove.size()); ++i) {
        // A word starts where a non-blank follows a blank: in "ab  cd", column 0 leads to 4.
        if (!isBlank(lineAbove[i]) && isBlank(lineAbove[i - 1]))
            return i;
    }
    return nextTabStop(column);
}

int unindentColumn(const std::vector<int> &indentsAbove, int column)
{
    for (int indent : indentsAbove) {
        if (indent >= 0 && indent < column)
            return indent;
    }
    return 0;
}

int indentationOf(std::string_view line)
{
    int blanks = 0;
    for (char c : line) {
        if (c == '\r' || c == '\n')
            break;
        // A tab counts as text here, so a space followed by a tab gives 1.
        if (c != ' ')
            return blanks;
        ++blanks;
    }
    return -1;
}

} // namespace ZorvicIde
