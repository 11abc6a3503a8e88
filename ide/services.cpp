// The desktop's message boxes, file dialogs and process start.
#include "services.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

namespace ZorvicIde {

namespace {
// Answers the editor's requests with modal Qt dialogs and a detached process start. Both file
// choosers go through runFileDialog, which gives an absolute path, or an empty string on cancel.
// They share lastDirectory_: a choice in either one moves it to that file's folder, and a cancel
// leaves it alone.
const QString kAppTitle = QStringLiteral("ZorvicGUI");

QString runFileDialog(QWidget *owner, QFileDialog::AcceptMode mode, const QString &directory,
                      const QString &selected)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving must also take a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(programFileFilters());
    // Completes a name typed without a suffix: "prog" becomes "prog.zv".
    dialog.setDefaultSuffix(QString::fromLatin1(kProgramSuffix));
    // The directory is empty until a first file has been chosen; the process's current directory
    // then serves.
    dialog.setDirectory(directory.isEmpty() ? QDir::currentPath() : directory);
    if (!selected.isEmpty())
        dialog.selectFile(selected);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}
} // namespace

QStringList programFileFilters()
{
    return {QStringLiteral("Zorvic files (*.zv)"), QStringLiteral("All files (*)")};
}

SaveAnswer QtUserDialogs::askToSave(QWidget *owner)
{
    const auto answer = QMessageBox::question(
        owner, QStringLiteral("Save changes?"), QStringLiteral("Do you wish to save your file?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return SaveAnswer::Yes;
    if (answer == QMessageBox::No)
        return SaveAnswer::No;
    // Closing the box or pressing Escape also ends here, since Qt takes the Cancel button as the
    // escape button.
    return SaveAnswer::Cancel;
}

QString QtUserDialogs::chooseFileToOpen(QWidget *owner)
{
    const QString chosen = runFileDialog(owner, QFileDialog::AcceptOpen, lastDirectory_, {});
    if (!chosen.isEmpty())
        lastDirectory_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString QtUserDialogs::chooseFileToSave(QWidget *owner, const QString &currentFile)
{
    // The current file's folder goes before the last one used: with /a/x.zv being edited, the
    // dialog starts in /a even if the last choice was in /b.
    const QString directory =
        currentFile.isEmpty() ? lastDirectory_ : QFileInfo(currentFile).absolutePath();
    const QString chosen = runFileDialog(owner, QFileDialog::AcceptSave, directory, currentFile);
    if (!chosen.isEmpty())
        lastDirectory_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

void QtUserDialogs::showError(QWidget *owner, const QString &text)
{
    QMessageBox::critical(owner, kAppTitle, text);
}

void QtUserDialogs::showMessage(QWidget *owner, const QString &text)
{
    QMessageBox::information(owner, kAppTitle, text);
}

bool QtProcessStarter::startDetached(const QString &program, const QStringList &arguments,
                                     const QString &workingDirectory)
{
    // The static call leaves no QProcess object to own the child, so the program can outlive the
    // editor; the result tells only whether it started.
    return QProcess::startDetached(program, arguments, workingDirectory);
}

} // namespace ZorvicIde
