// TEditorForm: the main window, with the code editor, the status bar that shows
// the caret position, the file commands and the two run commands.
#pragma once

#include <QMainWindow>
#include <QString>

#include <exception>
#include <iosfwd>

class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class TOutputForm;

namespace Vesk {
class ZorvicCompiler;
}

namespace ZorvicIde {
class CodeEditControl;
class ProcessStarter;
class UserDialogs;

// F5's message when the run itself threw (the engine ran out of memory, say),
// in words.
QString runFailureText(std::exception_ptr failure);
} // namespace ZorvicIde

class TEditorForm : public QMainWindow {
    Q_OBJECT

public:
    TEditorForm(ZorvicIde::UserDialogs &dialogs, ZorvicIde::ProcessStarter &processes,
                QWidget *parent = nullptr);
    ~TEditorForm() override;

    // The window that F5 fills and shows; created after this one.
    void setOutputForm(TOutputForm *form) { outputForm_ = form; }

    // Opens `path` as Open does once a file is chosen (`ZorvicGUI FILE` at start);
    // false, after an error box naming the file, when it cannot be read.
    bool openFile(const QString &path);

    // Full path of the file the text belongs to; empty while it has none.
    const QString &fileName() const { return fileName_; }
    // The text changed since it was last loaded, saved or cleared.
    bool isModified() const { return modified_; }
    // The working directory when the window was created; the run commands
    // write the hand-off file there.
    const QString &startDirectory() const { return startDirectory_; }
    // The hand-off file the run commands write and run.
    QString handOffPath() const;
    // An F5 run is going on.
    bool isRunning() const { return activeRun_ != nullptr; }

    ZorvicIde::CodeEditControl *CodeEditor = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanels[2] = {nullptr, nullptr};
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *New1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Open1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Save1 = nullptr;
    QAction *Saveas1 = nullptr;
    QAction *N3 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Compile1 = nullptr;
    QAction *Compileandrun1 = nullptr;
    QAction *Compileandruninconsole1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *About1 = nullptr;

public slots:
    void New1Click();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void Exit1Click();
    void About1Click();
    void CodeEditorChange();
    void CodeEditorKeyDown();
    void CodeEditorMouseDown();
    void Compileandrun1Click();
    void Compileandruninconsole1Click();
    // The window is closing (Exit or the close box); may refuse.
    void FormClose(QCloseEvent *event);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildStatusBar();
    // False when the user cancelled, or the save that Yes started did not happen.
    bool askToSave();
    bool saveText();
    bool saveTextAs();
    bool saveTo(const QString &path, bool forTheEngine = false);
    bool writeHandOff(QString *path);
    void showCaretPosition();
    // False when the run failed (and said so): there are no results to show.
    bool runInProcess(Vesk::ZorvicCompiler &compiler, std::istream &program);

    ZorvicIde::UserDialogs &dialogs_;
    ZorvicIde::ProcessStarter &processes_;
    TOutputForm *outputForm_ = nullptr;
    QString fileName_;
    bool modified_ = false;
    QString startDirectory_;
    Vesk::ZorvicCompiler *activeRun_ = nullptr;
    bool closeAfterRun_ = false;
};
