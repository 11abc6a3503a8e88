// The QScintilla lexer of the code editor: it hands each line to colourLine and
// maps the runs it gets back to styles.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <QFont>

namespace ZorvicIde {

class ZorvicLexer : public QsciLexerCustom {
    Q_OBJECT

public:
    // `textFont` is the editor's font; the styles derive bold and italic from it.
    explicit ZorvicLexer(const QFont &textFont, QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    void styleText(int start, int end) override;
};

} // namespace ZorvicIde
