// Editing rules of the code editor that do not need the widget: where Tab and
// Backspace take the caret. Columns are counted from 0.
#pragma once

#include <string_view>
#include <vector>

namespace ZorvicIde {

// Tab stops at columns 9 and 17 (counted from 1), then every four columns.
int nextTabStop(int column);

// Smart tab: the column of the next word start in `lineAbove` after `column`,
// or the next tab stop when the line above has none.
int smartTabColumn(std::string_view lineAbove, int column);

// Backspace in the leading blanks of a line goes back to the indentation of the
// nearest line above that is indented less than `column` (0 if there is none).
// `indentsAbove` are the indentations of the non-blank lines above, nearest first.
int unindentColumn(const std::vector<int> &indentsAbove, int column);

// The number of leading blanks of a line; -1 for a line of blanks only.
int indentationOf(std::string_view line);

} // namespace ZorvicIde
