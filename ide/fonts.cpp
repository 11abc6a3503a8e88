// The fonts of the windows.
#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QList>
#include <QScreen>

namespace ZorvicIde {

namespace {
qreal screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Judged by the face a font resolves to: fontconfig may answer "monospace" (the
// system's fixed font) with a face it does not mark as monospaced, Noto Sans
// Mono for one.
bool drawsFixedPitch(const QFont &font)
{
    const QFontInfo resolved(font);
    return resolved.fixedPitch() && QFontDatabase::isFixedPitch(resolved.family());
}
} // namespace

QFont editorTextFont()
{
    // QScintilla sizes its styles by points only; 13 pixels at the screen's
    // resolution (9.75 points at 96 dpi).
    const qreal points = kEditorFontPixels * 72.0 / screenDpi();
    auto prepared = [points](QFont font) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setPointSizeF(points);
        return font;
    };
    const QFont systemFixed = prepared(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QList<QFont> candidates;
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
        candidates << prepared(QFont(QStringLiteral("Courier New")));
    candidates << systemFixed;
    for (const char *family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono"}) {
        if (QFontDatabase::hasFamily(QLatin1String(family)))
            candidates << prepared(QFont(QLatin1String(family)));
    }
    for (const QFont &font : candidates) {
        if (drawsFixedPitch(font))
            return font;
    }
    return systemFixed; // no fixed-pitch face at all: the best guess left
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
