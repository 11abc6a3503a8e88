// The fonts of the windows, with fallbacks for machines that lack them.
#pragma once

#include <QFont>

namespace ZorvicIde {

inline constexpr int kEditorFontPixels = 13;

// "Courier New", 13 pixels high; a fixed-width font of that height without it.
QFont editorTextFont();

// "MS Sans Serif", 11 pixels high; the desktop's normal font without it.
QFont formFont();

} // namespace ZorvicIde
