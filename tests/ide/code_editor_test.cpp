// The code editor: the colouring rules line by line, the lexer applying them in
// the control (byte positions, line breaks), the look of each kind of text,
// and the editing keys.
#include "codeeditor.h"
#include "colouring.h"
#include "editrules.h"

#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QClipboard>
#include <QtTest>

#include <cstdlib>

using ZorvicIde::CodeEditControl;
using ZorvicIde::StyleRun;
using ZorvicIde::TextStyle;

namespace {

// One letter per byte: . default, k keyword, p directive, c comment, s string,
// n number.
char styleLetter(int style)
{
    // The style number is the index into this string, so the letters must stay in the numeric
    // order of TextStyle. A number outside the range gives '?', which matches no letter of an
    // expected mask.
    static const char letters[] = ".kpcsn";
    return style >= 0 && style < ZorvicIde::kStyleCount ? letters[style] : '?';
}

// Repeats each run's letter by its length, so {0, 5, Keyword} and {5, 1, Default} become "kkkkk.".
// The start of a run is not looked at here; runsAreMergedAndContiguous compares the starts.
QByteArray maskOf(const std::vector<StyleRun> &runs)
{
    QByteArray mask;
    for (const StyleRun &run : runs)
        mask.append(run.length, styleLetter(static_cast<int>(run.style)));
    return mask;
}

// Reads the style Scintilla has stored for each byte in the half-open range from..to, in the same
// letters as maskOf, so the two results can be compared directly. An empty range gives an empty
// mask.
QByteArray widgetMask(CodeEditControl &editor, long from, long to)
{
    QByteArray mask;
    for (long pos = from; pos < to; ++pos)
        mask.append(styleLetter(
            static_cast<int>(editor.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos))));
    return mask;
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once for each row. setUp is not one of the names Qt Test
// treats specially, so it runs as an ordinary test. The tests that need a control build their own
// and share no members.
class CodeEditorTest : public QObject {
    Q_OBJECT

private slots:
    void colourLine_data();
    void colourLine();
    void runsAreMergedAndContiguous();
    void lexerStylesEveryByteOfTheDocument();
    void stylesHaveTheirFontsAndColours();
    void setUp();
    void tabStops();
    void editingKeys_data();
    void editingKeys();
    void copyWithoutSelectionTakesTheLine();
    void fileRoundTripKeepsBytes_data();
    void fileRoundTripKeepsBytes();
    void savedLineBreaksFollowTheFile_data();
    void savedLineBreaksFollowTheFile();
};

void CodeEditorTest::colourLine_data()
{
    // A mask must be as long as its line in bytes, since maskOf gives one letter for each byte.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("mask");
    auto row = [](const char *name, const QByteArray &line, const QByteArray &mask) {
        QTest::newRow(name) << line << mask;
    };
    row("empty", "", "");
    row("keyword and number", "print 3.5", "kkkkk.nnn");
    row("every keyword", "begin call end function goto if input label operator",
        "kkkkk.kkkk.kkk.kkkkkkkk.kkkk.kk.kkkkk.kkkkk.kkkkkkkk");
    row("more keywords", "print procedure repeat return until",
        "kkkkk.kkkkkkkkk.kkkkkk.kkkkkk.kkkkk");
    row("exit is not coloured", "exit", "....");
    // "printx" and "iff" begin with keywords, but a longer word must not be coloured in part.
    row("keywords match whole words", "printx = iff", "............");
    row("keywords match case", "Print 1", "......n");
    row("keyword before bracket", "if(x)", "kk...");
    row("directive line", "%include \"lib.zv\"", "ppppppppppppppppp");
    row("directive after blanks", "  %include", "pppppppppp");
    // A percent sign starts a directive when nothing but blanks stands before it; here it is plain
    // text and the numbers around it keep their colour.
    row("percent inside a line", "x = 1 % 2", "....n...n");
    row("comment line", "// print 1", "cccccccccc");
    row("comment after code", "x = 1 // one", "....n.cccccc");
    row("string", "print \"a,b\"", "kkkkk.sssss");
    row("comment marker inside string", "print \"//\" // c", "kkkkk.ssss.cccc");
    // An unclosed string runs to the end of the line.
    row("string without closing quote", "print \"abc", "kkkkk.ssss");
    row("string then number", "\"a\"2", "sssn");
    // "1.2.3" reads as 1.2 followed by .3, so all five bytes are numbers. In "2e" no digit follows
    // the e, so the number ends after the 2.
    row("number forms", "1.2.3 .5 1e3 2e", "nnnnn.nn.nnn.n.");
    // A sign directly after e or E belongs to the number, while the plus between the two numbers
    // stays default.
    row("exponent with sign", "1e-3+1E+2", "nnnn.nnnn");
    // The 2 in "x2" is part of a name, but the 2 in "2x" starts a number that ends before the x.
    row("digits inside names", "x2 = 2x", ".....n.");
    // The same text with a blank in place of the tab is the next row, and there the word is
    // coloured.
    row("tab ends no word", "label\t\"a\"", "......sss");
    row("blank ends a word", "label \"a\"", "kkkkk.sss");
    // Bytes, not characters: a two-byte letter takes two places.
    row("utf-8 in a name", "\xc3\xa9print 1", "........n");
    // The string takes four bytes: two quotes and the two bytes of the letter.
    row("utf-8 in a string", "print \"\xc3\xa9\" 1", "kkkkk.ssss.n");
}

void CodeEditorTest::colourLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, mask);
    // The view gets its length from the array, so colourLine sees exactly the bytes of the row.
    QCOMPARE(maskOf(ZorvicIde::colourLine(std::string_view(line.constData(), line.size()))),
             mask);
}

void CodeEditorTest::runsAreMergedAndContiguous()
{
    // Each start is the previous start plus its length: 0+5=5, 5+1=6, 6+7=13, 13+1=14. The last
    // run ends at 14+4=18, the length of the line. A mask could not show whether neighbouring runs
    // of one style had been merged.
    const std::vector<StyleRun> expected = {
        {0, 5, TextStyle::Keyword},
        {5, 1, TextStyle::Default},
        {6, 7, TextStyle::Number},
        {13, 1, TextStyle::Default},
        {14, 4, TextStyle::Comment},
    };
    // "1.2.3.4" is three numbers in a row; they are one run.
    QCOMPARE(ZorvicIde::colourLine("print 1.2.3.4 // x"), expected);
}

void CodeEditorTest::lexerStylesEveryByteOfTheDocument()
{
    // The lines cover a two-byte letter, a comment before a line break, a directive, an empty line
    // and a last line without a break. They are joined with both CR LF and LF.
    const QByteArray lines[] = {"print \"\xc3\xa9\" // x", "%include \"a\"", "", "y = 12"};
    CodeEditControl editor;
    editor.setText(QString::fromUtf8(lines[0] + "\r\n" + lines[1] + "\n" + lines[2] + "\n" +
                                     lines[3]));
    // Scintilla styles text when it needs it for drawing, and this control is not shown. Colouring
    // from 0 to -1, the end of the document, forces the styles to exist before they are read.
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);

    // A byte position, not a character index. The first line has 15 bytes, so its break is at 15
    // and 16 and the second line starts at 17.
    long position = 0;
    for (const QByteArray &line : lines) {
        const QByteArray expected =
            maskOf(ZorvicIde::colourLine(std::string_view(line.constData(), line.size())));
        QCOMPARE(widgetMask(editor, position, position + line.size()), expected);
        position += line.size();
        // The position at the end of a line still belongs to that line, so adding one to its
        // number finds the start of the next. The distance between the two is the length of the
        // break: two, one, or none after the last line.
        const long next = editor.SendScintilla(
            QsciScintilla::SCI_POSITIONFROMLINE,
            editor.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, position) + 1);
        // Line breaks are plain text, also after an open comment.
        if (next > position)
            QCOMPARE(widgetMask(editor, position, next), QByteArray(next - position, '.'));
        position = next;
    }
    // Ending at the document's length shows that the walk left no byte out.
    QCOMPARE(position, editor.SendScintilla(QsciScintilla::SCI_GETLENGTH));
}

void CodeEditorTest::stylesHaveTheirFontsAndColours()
{
    struct Look {
        TextStyle style;
        QColor colour;
        bool bold;
        bool italic;
    };
    const Look looks[] = {
        {TextStyle::Default, Qt::black, false, false},
        {TextStyle::Keyword, Qt::black, true, false},
        {TextStyle::Directive, QColor(0, 128, 0), false, false},
        {TextStyle::Comment, QColor(128, 128, 128), false, true},
        {TextStyle::String, QColor(0, 0, 255), false, true},
        {TextStyle::Number, QColor(0, 0, 128), false, false},
    };
    CodeEditControl editor;
    for (const Look &look : looks) {
        const auto style = static_cast<unsigned long>(look.style);
        // Scintilla packs a colour with red in the lowest byte, so the string colour (0, 0, 255)
        // comes back as 0xff0000 and has to be taken apart byte by byte.
        const long bgr = editor.SendScintilla(QsciScintilla::SCI_STYLEGETFORE, style);
        QCOMPARE(QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff), look.colour);
        // QScintilla passes Qt's weight negated.
        const long weight = editor.SendScintilla(QsciScintilla::SCI_STYLEGETWEIGHT, style);
        // The sign is dropped first; a weight of 600 or more counts as bold.
        QCOMPARE(std::abs(weight) >= 600, look.bold);
        QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_STYLEGETITALIC, style) != 0,
                 look.italic);
        // Each style must have the size of style 0, so the one pixel check at the end of this test
        // holds for the whole table.
        QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_STYLEGETSIZEFRACTIONAL, style),
                 editor.SendScintilla(QsciScintilla::SCI_STYLEGETSIZEFRACTIONAL, 0UL));
    }
    // QFontInfo describes the font that was really found, which can differ from the one asked for.
    QVERIFY(QFontInfo(editor.lexer()->font(0)).fixedPitch());
    // The size the control draws with, in hundredths of a point: 13 pixels.
    const double points =
        editor.SendScintilla(QsciScintilla::SCI_STYLEGETSIZEFRACTIONAL, 0UL) / 100.0;
    // A point is 1/72 inch. At 96 dots per inch, 9.75 points give 9.75 * 96 / 72 = 13 pixels; the
    // tolerance below leaves room for rounding.
    const double pixels = points * editor.logicalDpiY() / 72.0;
    QVERIFY2(std::abs(pixels - 13) < 0.5, qPrintable(QString::number(pixels)));
}

void CodeEditorTest::setUp()
{
    CodeEditControl editor;
    editor.resize(200, 100);
    // The first line is far wider than the control, and the second starts with a tab for the
    // column check below.
    editor.setText(QString(300, QLatin1Char('x')) + QStringLiteral("\n\tx\n"));
    QCOMPARE(editor.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(editor.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (int margin = 0; margin < 3; ++margin)
        QCOMPARE(editor.marginWidth(margin), 0);
    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETCARETLINEVISIBLE), 0L);
    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETEDGEMODE), 0L);
    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETVIEWEOL), 0L);
    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETVIEWWS), 0L);
    // A tab character already in a text reaches the next stop at column 9.
    QCOMPARE(editor.SendScintilla(QsciScintilla::SCI_GETCOLUMN,
                                  static_cast<unsigned long>(editor.positionFromLineIndex(1, 1))),
             8L);
    QVERIFY(!editor.isReadOnly());
    QVERIFY(!editor.indentationsUseTabs());
    QCOMPARE(editor.contextMenuPolicy(), Qt::NoContextMenu);
}

void CodeEditorTest::tabStops()
{
    // The stops are 8 and 16, then every fourth column. A column that is itself a stop moves on to
    // the next one, so 8 gives 16 and 16 gives 20.
    const std::pair<int, int> stops[] = {{0, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 20}, {21, 24}};
    for (auto [column, stop] : stops)
        QCOMPARE(ZorvicIde::nextTabStop(column), stop);
}

void CodeEditorTest::editingKeys_data()
{
    // Lines and indexes count from 0. The index is the caret before the key, and expectedIndex is
    // the caret after it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedIndex");

    // The word "x" above starts at column 6, so Tab fills in six spaces.
    QTest::newRow("tab to the next word above") << "print x\n" << 1 << 0 << int(Qt::Key_Tab)
                                                << "print x\n      " << 6;
    // The nearest line with words starts them at 0, 3 and 5. From column 2 the next is 3, so one
    // space is added.
    QTest::newRow("tab skips blank lines above") << "if a b\n\n  " << 2 << 2 << int(Qt::Key_Tab)
                                                 << "if a b\n\n   " << 3;
    // With no line above, the stop at column 8 is used and five spaces are added.
    QTest::newRow("tab to a tab stop") << "abc" << 0 << 3 << int(Qt::Key_Tab)
                                       << "abc     " << 8;
    // No word above starts after column 3, so Tab falls back to the stop at 8.
    QTest::newRow("tab past the words above") << "ab\nxyz" << 1 << 3 << int(Qt::Key_Tab)
                                              << "ab\nxyz     " << 8;
    // The caret stands after blanks alone at column 8, and the nearest smaller indent above is 4,
    // so four spaces go at once.
    QTest::newRow("backspace unindents")
        << "if a\n    begin\n        " << 2 << 8 << int(Qt::Key_Backspace)
        << "if a\n    begin\n    " << 4;
    // The line above is indented by 2, so the caret goes from 6 to 2 in one key, not by a fixed
    // step.
    QTest::newRow("backspace unindents twice over")
        << "x\n  y\n      z" << 2 << 6 << int(Qt::Key_Backspace) << "x\n  y\n  z" << 2;
    // With text before the caret, the indent above plays no part.
    QTest::newRow("backspace in text deletes one")
        << "  ab" << 0 << 4 << int(Qt::Key_Backspace) << "  a" << 3;
    QTest::newRow("new line keeps the indent")
        << "    x = 1" << 0 << 9 << int(Qt::Key_Return) << "    x = 1\n    " << 4;
}

void CodeEditorTest::editingKeys()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(int, key);
    QFETCH(QString, expected);
    QFETCH(int, expectedIndex);

    CodeEditControl editor;
    editor.setText(text);
    editor.setCursorPosition(line, index);
    QTest::keyClick(&editor, Qt::Key(key));
    QCOMPARE(editor.text(), expected);
    // -1 is no valid index, so an output left unset cannot match a row.
    int caretLine = -1;
    int caretIndex = -1;
    editor.caretPosition(&caretLine, &caretIndex);
    QCOMPARE(caretIndex, expectedIndex);
    // No row contains a tab, so one found here would have come from the key.
    QVERIFY(!editor.text().contains(QLatin1Char('\t')));
}

void CodeEditorTest::copyWithoutSelectionTakesTheLine()
{
    CodeEditControl editor;
    editor.setText(QStringLiteral("print 1\nprint 2\n"));
    editor.setCursorPosition(1, 3);
    // Known old content makes sure that the text found after Ctrl+C was put there by the copy.
    QApplication::clipboard()->setText(QStringLiteral("old"));
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("print 2\n"));
    // Cutting without a selection takes the line together with its break, so no empty line is left
    // behind.
    QTest::keyClick(&editor, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(editor.text(), QStringLiteral("print 1\n"));
}

void CodeEditorTest::fileRoundTripKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("utf-8") << QByteArray("print \"\xc3\xa9\"\n");
    // The byte e9 followed by a quote is not valid UTF-8, so the control has to read it as Latin-1
    // and write the same single byte back.
    QTest::newRow("latin-1") << QByteArray("print \"\xe9\"\n");
    QTest::newRow("crlf") << QByteArray("print 1\r\nprint 2\r\n");
}

void CodeEditorTest::fileRoundTripKeepsBytes()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // Saving to a second path makes the compared bytes come from saveToFile and not from the
    // input.
    const QString in = dir.filePath(QStringLiteral("in.zv"));
    const QString out = dir.filePath(QStringLiteral("out.zv"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    CodeEditControl editor;
    QString error;
    QVERIFY(editor.loadFromFile(in, &error));
    QVERIFY(editor.saveToFile(out, &error));
    QFile saved(out);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
}

void CodeEditorTest::savedLineBreaksFollowTheFile_data()
{
    // The second column is the first with "print 9" added after its first line.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("crlf") << QByteArray("print 1\r\nprint 2\r\n")
                          << QByteArray("print 1\r\nprint 9\r\nprint 2\r\n");
    QTest::newRow("lf") << QByteArray("print 1\nprint 2\n")
                        << QByteArray("print 1\nprint 9\nprint 2\n");
    // The last line had no break, and saving adds one in the file's own kind.
    QTest::newRow("cr") << QByteArray("print 1\rprint 2")
                        << QByteArray("print 1\rprint 9\rprint 2\r");
    // The first break decides, also for a last line that had none.
    QTest::newRow("mixed, crlf first")
        << QByteArray("print 1\r\nprint 2\nprint 3")
        << QByteArray("print 1\r\nprint 9\r\nprint 2\r\nprint 3\r\n");
    // The CR LF after the second line becomes LF, since the first break was LF.
    QTest::newRow("mixed, lf first") << QByteArray("print 1\nprint 2\r\n")
                                     << QByteArray("print 1\nprint 9\nprint 2\n");
    QTest::newRow("latin-1 crlf") << QByteArray("print \"\xe9\"\r\n")
                                  << QByteArray("print \"\xe9\"\r\nprint 9\r\n");
}

// A line typed into a loaded file is saved with the file's line breaks.
void CodeEditorTest::savedLineBreaksFollowTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.zv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    CodeEditControl editor;
    QString error;
    QVERIFY(editor.loadFromFile(path, &error));
    // Trimming drops the line break that text(0) includes, which puts the caret after the last
    // visible character. The index counts characters, so the Latin-1 letter counts as one.
    editor.setCursorPosition(0, editor.text(0).trimmed().size());
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("print 9"));
    QVERIFY(editor.saveToFile(path, &error));
    // The file was closed after writing, so this opens the path again and reads what the save put
    // there.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
}

// The macro creates a QApplication, which the widgets and the clipboard need. The moc file has to
// be included because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(CodeEditorTest)
#include "code_editor_test.moc"
