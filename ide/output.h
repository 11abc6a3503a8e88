// TOutputForm: the window that shows what a run printed and the errors it
// reported.
#pragma once

#include <QDialog>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TOutputForm : public QDialog {
    Q_OBJECT

public:
    explicit TOutputForm(QWidget *parent = nullptr);

    // Fills both memos; an empty `errors` clears "Errors".
    void showResults(const QString &output, const QString &errors);

    QGroupBox *GroupBox1 = nullptr;
    QPlainTextEdit *OutputMemo = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QPlainTextEdit *ErrorMemo = nullptr;
    QPushButton *Button1 = nullptr;

public slots:
    void Button1Click();
};
