// The fonts of the windows.
#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace ZorvicIde {

namespace {
qreal screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
} // namespace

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
    // QScintilla sizes its styles by points only; 13 pixels at the screen's
    // resolution (9.75 points at 96 dpi).
    font.setPointSizeF(kEditorFontPixels * 72.0 / screenDpi());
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
