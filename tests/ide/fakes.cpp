// Stand-ins for the desktop in the IDE tests.
#include "fakes.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace ZorvicTest {

using ZorvicIde::SaveAnswer;

// The expect functions add steps to one list, and the dialogs use them up in that order. Steps
// without an answer carry Cancel as a filler that is not read.
void ScriptedDialogs::expectAskToSave(SaveAnswer answer)
{
    script_.append({Kind::AskToSave, answer, {}});
}
void ScriptedDialogs::expectOpenDialog(const QString &path)
{
    script_.append({Kind::Open, SaveAnswer::Cancel, path});
}
void ScriptedDialogs::expectSaveDialog(const QString &path)
{
    script_.append({Kind::Save, SaveAnswer::Cancel, path});
}
void ScriptedDialogs::expectError() { script_.append({Kind::Error, SaveAnswer::Cancel, {}}); }
void ScriptedDialogs::expectMessage() { script_.append({Kind::Message, SaveAnswer::Cancel, {}}); }

// Hands out the next step if its kind fits. Otherwise it notes the call and stays at the same
// step, so a single surprise does not shift the rest of the script. The pointer leads into script_
// and must be used before another step is added.
const ScriptedDialogs::Step *ScriptedDialogs::next(Kind kind, const char *what)
{
    if (used_ < script_.size() && script_[used_].kind == kind)
        return &script_[used_++];
    unexpected_ << QStringLiteral("unexpected %1 (scripted step %2)")
                       .arg(QLatin1String(what))
                       .arg(used_ + 1);
    return nullptr;
}

SaveAnswer ScriptedDialogs::askToSave(QWidget *)
{
    const Step *step = next(Kind::AskToSave, "question \"Do you wish to save your file?\"");
    // An unscripted question is answered with Cancel, which makes the window keep its text.
    return step ? step->answer : SaveAnswer::Cancel;
}

QString ScriptedDialogs::chooseFileToOpen(QWidget *)
{
    const Step *step = next(Kind::Open, "Open dialog");
    // An unscripted dialog acts as cancelled, the same as a scripted empty path.
    return step ? step->path : QString();
}

QString ScriptedDialogs::chooseFileToSave(QWidget *, const QString &)
{
    const Step *step = next(Kind::Save, "Save dialog");
    return step ? step->path : QString();
}

void ScriptedDialogs::showError(QWidget *, const QString &text)
{
    errorsShown << text;
    // When next fails it has just added an entry, so last() exists and can take the text of the
    // error.
    if (!next(Kind::Error, "error box"))
        unexpected_.last() += QStringLiteral(": ") + text;
}

void ScriptedDialogs::showMessage(QWidget *, const QString &text)
{
    messagesShown << text;
    next(Kind::Message, "message box");
}

QStringList ScriptedDialogs::problems() const
{
    QStringList all = unexpected_;
    // With one of three steps used, this reports steps 2 and 3.
    for (qsizetype i = used_; i < script_.size(); ++i)
        all << QStringLiteral("scripted step %1 never came").arg(i + 1);
    return all;
}

// Starts nothing; the call is recorded and the caller gets the preset result.
bool ProcessRecorder::startDetached(const QString &program, const QStringList &arguments,
                                    const QString &workingDirectory)
{
    starts.append({program, arguments, workingDirectory});
    return result;
}

ModalWatchdog::ModalWatchdog()
{
    connect(&timer_, &QTimer::timeout, this, &ModalWatchdog::poll);
    // A modal dialog blocks the test code but runs its own event loop, so a timer can still reach
    // it.
    timer_.start(10);
}

void ModalWatchdog::expect(const QString &objectName, std::function<void(QWidget *)> handler)
{
    expected_.append({objectName, std::move(handler)});
}

QStringList ModalWatchdog::problems() const
{
    QStringList all = unexpected_;
    for (const Expectation &e : expected_)
        all << QStringLiteral("modal window %1 never came").arg(e.objectName);
    return all;
}

// A handled window that hides may come back for another turn.
bool ModalWatchdog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false below lets the window handle the event as usual.
    if (event->type() == QEvent::Hide && watched == handled_) {
        watched->removeEventFilter(this);
        handled_ = nullptr;
    }
    return false;
}

void ModalWatchdog::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == handled_)
        return;
    if (!expected_.isEmpty() && expected_.first().objectName == modal->objectName()) {
        // The step is removed and the window marked before the handler runs. The handler may run
        // an event loop, in which poll can fire again for the same window.
        const Expectation expectation = expected_.takeFirst();
        handled_ = modal;
        modal->installEventFilter(this);
        expectation.handler(modal);
        return;
    }
    unexpected_ << QStringLiteral("unexpected modal window %1 (%2)")
                       .arg(modal->objectName(), modal->windowTitle());
    // Closing the window lets the blocked test go on and fail with a message instead of hanging.
    if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        dialog->done(QDialog::Rejected);
    } else {
        modal->close();
    }
}

} // namespace ZorvicTest
