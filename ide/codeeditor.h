// CodeEditControl: the code editor of the editor window, a QScintilla control
// set up for Zorvic programs, with the notifications the window listens to.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QString>

namespace ZorvicIde {

class ZorvicLexer;

class CodeEditControl : public QsciScintilla {
    Q_OBJECT

public:
    explicit CodeEditControl(QWidget *parent = nullptr);

    // The caret as a line and a character index, both from 0; a caret beyond
    // the end of its line counts the columns it stands past it.
    void caretPosition(int *line, int *index) const;

    // Replaces the whole text and forgets the undo history.
    void replaceText(const QString &text);

    // Replaces the text with a file's; the old text stays when reading fails.
    // A file that is not valid UTF-8 is read as Latin-1, so its bytes survive
    // an unchanged save. The file's first line break (CR LF, LF or CR) becomes
    // the line break style of the text (eolMode), LF when it has none.
    bool loadFromFile(const QString &path, QString *error);

    // Writes the text as a whole (a temporary file renamed over the target):
    // a failed save leaves the old file as it was. Each line ends with a line
    // break, every one in the text's line break style.
    // `forTheEngine`: a text in the CR style is written with LF, since the engine
    // ends lines at LF only (the run commands' hand-off file).
    bool saveToFile(const QString &path, QString *error, bool forTheEngine = false) const;

    // The bytes a save writes.
    QByteArray fileBytes(bool forTheEngine = false) const;

    // Decodes bytes the way a program file of this editor is decoded.
    QString decode(const QByteArray &bytes) const;

signals:
    // After the control has acted on the key or the button.
    void keyDown();
    void mouseDown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool handleEditingKey(QKeyEvent *event);
    void smartTab();
    bool unindentBackwards();
    int caretVirtualSpace() const;
    QByteArray lineBytes(int line) const;
    void fillVirtualSpace();

    ZorvicLexer *lexer_ = nullptr;
};

} // namespace ZorvicIde
