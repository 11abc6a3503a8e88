// TEditorForm: window, menu, status bar and the file commands. The run
// commands are in runcommands.cpp.
#include "editor.h"

#include "codeeditor.h"
#include "compiler.h"
#include "fonts.h"
#include "services.h"

#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {

// Builds the main window and keeps the text, its file name and the modified flag in step. Menu
// actions and editor signals arrive at the slots below. New, Open and closing go through askToSave
// first, and a false answer from it stops them with nothing replaced. After a successful load,
// save or clear the name and flag are updated last, because the editor's textChanged signal sets
// the flag.
const QString kCaption = QStringLiteral("Zorvic complier");

// The About text: who made it, the version, the licence and where the guide is.
QString aboutText()
{
    // The path is built from the program's own directory, not the current one, and cleanPath folds
    // any ".." in it. The file is looked for each time the text is asked for; without it the text
    // names a general place instead.
    QString guide = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/" ZORVIC_DOC_FROM_BIN "/language.md"));
    QString where = QFileInfo::exists(guide)
                        ? QStringLiteral("The language guide: %1").arg(QDir::toNativeSeparators(guide))
                        : QStringLiteral("The language guide, language.md, is installed in "
                                         "share/doc/zorvic.");
    return QStringLiteral("Zorvic complier\n"
                          "Made by Vesk Drunvel\n"
                          "\n"
                          "Version " ZORVIC_VERSION "\n"
                          "Free software under the MIT licence.\n"
                          "%1")
        .arg(where);
}

// The menu owns the new action. The name becomes the object name, by which findChild can reach the
// action, while the caption is what the user sees.
QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                 const QKeySequence &shortcut = QKeySequence())
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

QAction *addSeparator(QMenu *menu, const char *name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(QLatin1String(name));
    return separator;
}

} // namespace

// The dialogs and the process starter are kept as references, so both must outlive the window. The
// start directory is read once here; a later change of the working directory does not alter it.
TEditorForm::TEditorForm(ZorvicIde::UserDialogs &dialogs, ZorvicIde::ProcessStarter &processes,
                         QWidget *parent)
    : QMainWindow(parent), dialogs_(dialogs), processes_(processes),
      startDirectory_(QDir::currentPath())
{
    setObjectName(QStringLiteral("EditorForm"));
    setWindowTitle(kCaption);
    setFont(ZorvicIde::formFont());
    move(113, 83);
    resize(440, 403);
    setMinimumSize(418, 250);

    CodeEditor = new ZorvicIde::CodeEditControl(this);
    CodeEditor->setObjectName(QStringLiteral("CodeEditor"));
    setCentralWidget(CodeEditor);
    // Connected while the editor is still empty, so every later change of the text reaches the
    // modified flag.
    connect(CodeEditor, &QsciScintilla::textChanged, this, &TEditorForm::CodeEditorChange);
    connect(CodeEditor, &ZorvicIde::CodeEditControl::keyDown, this,
            &TEditorForm::CodeEditorKeyDown);
    connect(CodeEditor, &ZorvicIde::CodeEditControl::mouseDown, this,
            &TEditorForm::CodeEditorMouseDown);

    buildMenu();
    buildStatusBar();
    CodeEditor->setFocus();
}

TEditorForm::~TEditorForm() = default;

void TEditorForm::buildMenu()
{
    // QMainWindow creates its menu bar on the first call and owns it; the status bar works the
    // same way.
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = addItem(File1, "New1", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    N1 = addSeparator(File1, "N1");
    Open1 = addItem(File1, "Open1", QStringLiteral("&Open..."),
                    QKeySequence(Qt::CTRL | Qt::Key_O));
    N2 = addSeparator(File1, "N2");
    Save1 = addItem(File1, "Save1", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Saveas1 = addItem(File1, "Saveas1", QStringLiteral("Save &as..."));
    N3 = addSeparator(File1, "N3");
    Exit1 = addItem(File1, "Exit1", QStringLiteral("&Exit"));

    Compile1 = MainMenu1->addMenu(QStringLiteral("&Compile"));
    Compile1->setObjectName(QStringLiteral("Compile1"));
    Compileandrun1 = addItem(Compile1, "Compileandrun1",
                             QStringLiteral("&Compile and run... (input disabled)"),
                             QKeySequence(Qt::Key_F5));
    Compileandruninconsole1 = addItem(Compile1, "Compileandruninconsole1",
                                      QStringLiteral("Compile and run in console..."),
                                      QKeySequence(Qt::Key_F6));

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    About1 = addItem(Help1, "About1", QStringLiteral("&About..."));

    connect(New1, &QAction::triggered, this, &TEditorForm::New1Click);
    connect(Open1, &QAction::triggered, this, &TEditorForm::Open1Click);
    connect(Save1, &QAction::triggered, this, &TEditorForm::Save1Click);
    connect(Saveas1, &QAction::triggered, this, &TEditorForm::Saveas1Click);
    connect(Exit1, &QAction::triggered, this, &TEditorForm::Exit1Click);
    connect(Compileandrun1, &QAction::triggered, this, &TEditorForm::Compileandrun1Click);
    connect(Compileandruninconsole1, &QAction::triggered, this,
            &TEditorForm::Compileandruninconsole1Click);
    connect(About1, &QAction::triggered, this, &TEditorForm::About1Click);
}

void TEditorForm::buildStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    const int widths[2] = {80, 50};
    // The panels have fixed widths in pixels, so a longer caret text does not shift the layout.
    // Panel 0 shows the caret position.
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar->addWidget(panel);
        StatusPanels[i] = panel;
    }
}

// True means the caller may discard the current text: it is unmodified, has been saved, or the
// user gave it up.
bool TEditorForm::askToSave()
{
    if (!modified_)
        return true;
    switch (dialogs_.askToSave(this)) {
    case ZorvicIde::SaveAnswer::Yes:
        // The result of the save is passed on, so cancelling the file dialog or failing to write
        // also stops the caller and the text is kept.
        return saveText();
    case ZorvicIde::SaveAnswer::No:
        return true;
    case ZorvicIde::SaveAnswer::Cancel:
        break;
    }
    return false;
}

// Writes and reports a failure, but leaves fileName_ and modified_ alone. Callers that make the
// path the text's own file update them after a true result.
bool TEditorForm::saveTo(const QString &path, bool forTheEngine)
{
    QString reason;
    if (CodeEditor->saveToFile(path, &reason, forTheEngine))
        return true;
    // Both values go into one arg call, so a "%2" that happens to be in the path is not taken for
    // the place of the reason.
    dialogs_.showError(this, QStringLiteral("Cannot save \"%1\": %2").arg(path, reason));
    return false;
}

bool TEditorForm::saveText()
{
    // A text without a file has nowhere to go yet, so Save becomes Save as.
    if (fileName_.isEmpty())
        return saveTextAs();
    if (!saveTo(fileName_))
        return false;
    modified_ = false;
    return true;
}

bool TEditorForm::saveTextAs()
{
    const QString chosen = dialogs_.chooseFileToSave(this, fileName_);
    // An empty choice means the dialog was cancelled. The name changes only after the write
    // succeeded, so after a failure Save still goes to the old file.
    if (chosen.isEmpty() || !saveTo(chosen))
        return false;
    fileName_ = chosen;
    modified_ = false;
    return true;
}

void TEditorForm::New1Click()
{
    if (!askToSave())
        return;
    // A Latin-1 or CR LF file opened before leaves no trace.
    CodeEditor->setUtf8(true);
    CodeEditor->setEolMode(QsciScintilla::EolUnix);
    CodeEditor->replaceText(QString());
    fileName_.clear();
    // Must come after replaceText, whose textChanged would set the flag again.
    modified_ = false;
}

void TEditorForm::Open1Click()
{
    // The file is chosen before the save question is asked, so cancelling the dialog costs the
    // user no question.
    const QString chosen = dialogs_.chooseFileToOpen(this);
    if (!chosen.isEmpty())
        openFile(chosen);
}

bool TEditorForm::openFile(const QString &path)
{
    // Made absolute before any dialog opens, so that a later Save reaches the same file even if
    // the working directory changes.
    const QString full = QFileInfo(path).absoluteFilePath();
    if (!askToSave())
        return false;
    QString reason;
    // On failure the name and flag stay as they were, matching the text that is still in the
    // editor.
    if (!CodeEditor->loadFromFile(full, &reason)) {
        dialogs_.showError(this, QStringLiteral("Cannot open \"%1\": %2").arg(full, reason));
        return false;
    }
    fileName_ = full;
    modified_ = false;
    return true;
}

// The result can be dropped, since saveTo has already shown any error.
void TEditorForm::Save1Click() { saveText(); }

void TEditorForm::Saveas1Click() { saveTextAs(); }

// close() sends a close event, so Exit takes the same path through FormClose as the close box and
// can be refused too.
void TEditorForm::Exit1Click() { close(); }

void TEditorForm::About1Click() { dialogs_.showMessage(this, aboutText()); }

void TEditorForm::closeEvent(QCloseEvent *event) { FormClose(event); }

void TEditorForm::FormClose(QCloseEvent *event)
{
    // While a run is active activeRun_ is not null, so it can be used here. This branch refuses
    // the close without asking about unsaved text.
    if (isRunning()) {
        // Closing waits for the run to end; the stop request makes that quick.
        closeAfterRun_ = true;
        activeRun_->requestStop();
        event->ignore();
        return;
    }
    if (askToSave()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// Any change counts, with no comparison to the saved text: typing a letter and deleting it still
// leaves the text modified.
void TEditorForm::CodeEditorChange() { modified_ = true; }

void TEditorForm::CodeEditorKeyDown() { showCaretPosition(); }

void TEditorForm::CodeEditorMouseDown() { showCaretPosition(); }

void TEditorForm::showCaretPosition()
{
    int line = 0;
    int index = 0;
    CodeEditor->caretPosition(&line, &index);
    StatusPanels[0]->setText(QStringLiteral("%1: %2").arg(line + 1).arg(index + 1));
}
