// TOutputForm: fixed places and sizes, as the window was laid out once.
#include "output.h"

#include "fonts.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds the dialog's widgets once, in the constructor: two titled boxes, each holding a read-only
// text field, and an OK button. makeGroupBox places a box on the form and makeMemo then fills it,
// so the box has to exist first. Later runs reuse the same widgets: showResults replaces both
// texts, and the button closes the dialog through Button1Click, which ends a caller's exec().
QPlainTextEdit *makeMemo(QGroupBox *box, const char *name)
{
    auto *memo = new QPlainTextEdit(box);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The name is placeholder text until the first showResults.
    memo->setPlainText(QLatin1String(name));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(memo);
    return memo;
}

QGroupBox *makeGroupBox(QWidget *parent, const char *name, const QString &title,
                        const QRect &geometry)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

} // namespace

TOutputForm::TOutputForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OutputForm"));
    setWindowTitle(QStringLiteral("Program output"));
    setFont(ZorvicIde::formFont());
    move(282, 155);
    resize(441, 510);

    // The places are absolute, so moving one box means checking the next: this one ends at y = 14
    // + 252 = 266, 12 pixels above the second.
    GroupBox1 = makeGroupBox(this, "GroupBox1", QStringLiteral("Output"), QRect(20, 14, 395, 252));
    OutputMemo = makeMemo(GroupBox1, "OutputMemo");
    GroupBox2 = makeGroupBox(this, "GroupBox2", QStringLiteral("Errors"), QRect(21, 278, 393, 143));
    ErrorMemo = makeMemo(GroupBox2, "ErrorMemo");

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(173, 438, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TOutputForm::Button1Click);
}

// Does not open the window. Both texts are set on each call, so nothing from an earlier run
// remains.
void TOutputForm::showResults(const QString &output, const QString &errors)
{
    OutputMemo->setPlainText(output);
    if (errors.isEmpty()) {
        ErrorMemo->clear();
    } else {
        ErrorMemo->setPlainText(errors);
    }
}

void TOutputForm::Button1Click() { accept(); }
