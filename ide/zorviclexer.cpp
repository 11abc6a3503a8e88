// The QScintilla lexer of the code editor. Every rule is per line, so restyling
// starts at the beginning of the first line touched and needs no state.
#include "zorviclexer.h"

#include "colouring.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QColor>

namespace ZorvicIde {

namespace {

// Colours the editor's text line by line. The constructor turns the kLooks table into a font and
// colours for each style number; styleText then receives a range of positions from QScintilla,
// widens it to whole lines and applies the runs colourLine returns. Styling is sequential: each
// setStyling call continues where the previous one ended, so a line's runs and its line break
// together must cover exactly its bytes, or all later colours shift.
struct StyleLook {
    TextStyle style;
    const char *description;
    QColor colour;
    bool bold;
    bool italic;
};

// Rows must stand in the order of the TextStyle values, because description uses the style number
// as the index.
const StyleLook kLooks[kStyleCount] = {
    {TextStyle::Default, "Default", QColor(Qt::black), false, false},
    {TextStyle::Keyword, "Keyword", QColor(Qt::black), true, false},
    {TextStyle::Directive, "Line directive", QColor(0, 128, 0), false, false},
    {TextStyle::Comment, "Comment", QColor(128, 128, 128), false, true},
    {TextStyle::String, "String", QColor(0, 0, 255), false, true},
    {TextStyle::Number, "Number", QColor(0, 0, 128), false, false},
};

} // namespace

ZorvicLexer::ZorvicLexer(const QFont &textFont, QObject *parent) : QsciLexerCustom(parent)
{
    setDefaultFont(textFont);
    setDefaultColor(Qt::black);
    setDefaultPaper(Qt::white);
    for (const StyleLook &look : kLooks) {
        const int style = static_cast<int>(look.style);
        // Starts again from textFont for each style, so bold or italic does not carry over to the
        // next.
        QFont font = textFont;
        font.setBold(look.bold);
        font.setItalic(look.italic);
        setFont(font, style);
        setColor(look.colour, style);
        setPaper(Qt::white, style);
    }
}

const char *ZorvicLexer::language() const { return "Zorvic"; }

QString ZorvicLexer::description(int style) const
{
    if (style >= 0 && style < kStyleCount)
        return QString::fromLatin1(kLooks[style].description);
    // An empty description tells QScintilla that the number is not a style of this lexer.
    return QString();
}

void ZorvicLexer::styleText(int start, int end)
{
    QsciScintilla *sci = editor();
    if (!sci || start >= end)
        return;
    const long firstLine = sci->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start);
    // `end` is exclusive: for "ab\n" with range 0 to 3, position 3 is already on the next line,
    // while 2 is still on this one.
    const long lastLine = sci->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end - 1);
    const long from = sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine);
    startStyling(static_cast<int>(from));

    for (long line = firstLine; line <= lastLine; ++line) {
        const long lineStart = sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
        const long contentEnd = sci->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
        const long lineEnd = sci->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line + 1);
        // One byte more than the content, for the NUL that Scintilla writes after the text; chop
        // removes it again. An empty line thus gets a one-byte buffer and ends up with no bytes.
        QByteArray bytes(static_cast<int>(contentEnd - lineStart) + 1, '\0');
        sci->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, lineStart, contentEnd, bytes.data());
        bytes.chop(1);
        for (const StyleRun &run : colourLine(std::string_view(bytes.constData(), bytes.size())))
            setStyling(run.length, static_cast<int>(run.style));
        // The line break; on the last line there is none.
        if (lineEnd > contentEnd) {
            setStyling(static_cast<int>(lineEnd - contentEnd),
                       static_cast<int>(TextStyle::Default));
        }
    }
}

} // namespace ZorvicIde
