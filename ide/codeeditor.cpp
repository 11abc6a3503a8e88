// The code editor's look and editing behaviour: Courier New text without
// gutter, margins or line highlight, white on navy selection, vertical scroll
// bar only, auto indent, smart tab and backspace unindent, spaces instead of
// tab characters, caret allowed beyond the end of a line, no context menu.
#include "codeeditor.h"

#include "editrules.h"
#include "fonts.h"
#include "zorviclexer.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringDecoder>

#include <vector>

namespace ZorvicIde {

namespace {

constexpr int kTabCharacterWidth = 8; // matches the tab stops at columns 9 and 17
constexpr int kBlockIndent = 1;

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

// The style of a file's first line break; LF for a file without one.
QsciScintilla::EolMode lineBreakStyleOf(const QByteArray &bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    const qsizetype lf = bytes.indexOf('\n');
    if (cr < 0 || (lf >= 0 && lf < cr))
        return QsciScintilla::EolUnix;
    return lf == cr + 1 ? QsciScintilla::EolWindows : QsciScintilla::EolMac;
}

} // namespace

CodeEditControl::CodeEditControl(QWidget *parent) : QsciScintilla(parent)
{
    setUtf8(true);
    setEolMode(EolUnix);

    const QFont font = editorTextFont();
    setFont(font);
    lexer_ = new ZorvicLexer(font, this);
    setLexer(lexer_);

    setSelectionForegroundColor(Qt::white);
    setSelectionBackgroundColor(QColor(0, 0, 128));
    setCaretForegroundColor(Qt::black);
    setCaretLineVisible(false);

    for (int margin = 0; margin < 3; ++margin)
        setMarginWidth(margin, 0);
    setMarginLineNumbers(0, false);
    setFolding(NoFoldStyle);
    setEdgeMode(EdgeNone);
    setEolVisibility(false);
    setWhitespaceVisibility(WsInvisible);
    setWrapMode(WrapNone);

    SendScintilla(SCI_SETHSCROLLBAR, 0L);
    // After SCI_SETHSCROLLBAR, which resets both policies.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setTracking(true);

    setAutoIndent(true);
    setIndentationsUseTabs(false);
    setTabWidth(kTabCharacterWidth);
    setIndentationWidth(kBlockIndent);
    setTabIndents(false);
    setBackspaceUnindents(false); // done by unindentBackwards
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, static_cast<unsigned long>(SCVS_USERACCESSIBLE));

    setAutoCompletionSource(AcsNone);
    setBraceMatching(NoBraceMatch);
    setReadOnly(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
}

int CodeEditControl::caretVirtualSpace() const
{
    const long selection = SendScintilla(SCI_GETMAINSELECTION);
    return static_cast<int>(
        SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, static_cast<unsigned long>(selection)));
}

void CodeEditControl::caretPosition(int *line, int *index) const
{
    getCursorPosition(line, index);
    *index += caretVirtualSpace();
}

void CodeEditControl::replaceText(const QString &text)
{
    setText(text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setModified(false);
}

QString CodeEditControl::decode(const QByteArray &bytes) const
{
    return isUtf8() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

bool CodeEditControl::loadFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    setUtf8(isValidUtf8(bytes));
    setEolMode(lineBreakStyleOf(bytes));
    replaceText(decode(bytes));
    return true;
}

QByteArray CodeEditControl::fileBytes(bool forTheEngine) const
{
    // Lines typed get the control's style, lines loaded keep theirs: unify them.
    QString all = text();
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!all.isEmpty() && !all.endsWith(QLatin1Char('\n')))
        all.append(QLatin1Char('\n'));
    if (eolMode() == EolWindows) {
        all.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    } else if (eolMode() == EolMac && !forTheEngine) {
        all.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    }
    return isUtf8() ? all.toUtf8() : all.toLatin1();
}

bool CodeEditControl::saveToFile(const QString &path, QString *error, bool forTheEngine) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = fileBytes(forTheEngine);
    // commit() alone does not notice a failed flush of the last buffered bytes
    // and would put a truncated file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

void CodeEditControl::keyPressEvent(QKeyEvent *event)
{
    if (!handleEditingKey(event))
        QsciScintilla::keyPressEvent(event);
    emit keyDown();
}

void CodeEditControl::mousePressEvent(QMouseEvent *event)
{
    QsciScintilla::mousePressEvent(event);
    emit mouseDown();
}

void CodeEditControl::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }

bool CodeEditControl::handleEditingKey(QKeyEvent *event)
{
    if (isReadOnly() || hasSelectedText())
        return false;
    // Cut and copy without a selection take the caret's line.
    if (event->matches(QKeySequence::Copy)) {
        SendScintilla(SCI_LINECOPY);
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        SendScintilla(SCI_LINECUT);
        return true;
    }
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Tab) {
        smartTab();
        return true;
    }
    if (plain && event->key() == Qt::Key_Backspace)
        return unindentBackwards();
    return false;
}

// One byte per character keeps the columns; the line break is left out.
QByteArray CodeEditControl::lineBytes(int line) const
{
    QByteArray bytes = text(line).toLatin1();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

// Typing in virtual space needs real blanks before the caret first.
void CodeEditControl::fillVirtualSpace()
{
    const int blanks = caretVirtualSpace();
    if (blanks > 0)
        replaceSelectedText(QString(blanks, QLatin1Char(' ')));
}

void CodeEditControl::smartTab()
{
    fillVirtualSpace();
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    QByteArray above;
    for (int l = line - 1; l >= 0; --l) {
        above = lineBytes(l);
        if (indentationOf(std::string_view(above.constData(), above.size())) >= 0)
            break;
        above.clear();
    }
    const int target = smartTabColumn(std::string_view(above.constData(), above.size()), index);
    replaceSelectedText(QString(target - index, QLatin1Char(' ')));
}

bool CodeEditControl::unindentBackwards()
{
    if (caretVirtualSpace() > 0)
        return false;
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    if (index == 0)
        return false;
    const QString before = text(line).left(index);
    for (QChar c : before) {
        if (c != QLatin1Char(' '))
            return false;
    }
    std::vector<int> indents;
    for (int l = line - 1; l >= 0; --l) {
        const QByteArray bytes = lineBytes(l);
        const int indent = indentationOf(std::string_view(bytes.constData(), bytes.size()));
        if (indent < 0)
            continue;
        indents.push_back(indent);
        if (indent < index)
            break;
    }
    const int target = unindentColumn(indents, index);
    setSelection(line, target, line, index);
    removeSelectedText();
    return true;
}

} // namespace ZorvicIde
