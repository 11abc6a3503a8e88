// The fonts of the windows, with fallbacks for machines that lack them.
#pragma once

#include <QFont>

namespace ZorvicIde {

inline constexpr int kEditorFontPixels = 13;

// 13 pixels high: "Courier New" when present, else the first that draws fixed-pitch
// of the system's fixed font, DejaVu Sans Mono, Liberation Mono and Noto Mono.
QFont editorTextFont();

// "MS Sans Serif", 11 pixels high; the desktop's normal font without it.
QFont formFont();

} // namespace ZorvicIde
