// The fonts of the windows.
#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace ZorvicIde {

QFont editorTextFont()
{
    QFont font;
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New"))) {
        font = QFont(QStringLiteral("Courier New"));
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

QFont formFont()
{
    if (!QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif")))
        return QApplication::font();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

} // namespace ZorvicIde
