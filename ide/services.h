// What the editor window asks of the desktop: message boxes, file dialogs and
// process start. Behind interfaces so that tests can script the answers and
// record the calls.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ZorvicIde {

enum class SaveAnswer { Yes, No, Cancel };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // "Do you wish to save your file?" with Yes, No and Cancel.
    virtual SaveAnswer askToSave(QWidget *owner) = 0;
    // The chosen file's full path; empty when the user cancels.
    virtual QString chooseFileToOpen(QWidget *owner) = 0;
    virtual QString chooseFileToSave(QWidget *owner, const QString &currentFile) = 0;
    // A failure the user has to know about.
    virtual void showError(QWidget *owner, const QString &text) = 0;
    // A plain message with an OK button.
    virtual void showMessage(QWidget *owner, const QString &text) = 0;
};

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts a program that outlives the call; false when it could not start.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory) = 0;
};

// The real ones: Qt's message boxes and file dialogs, QProcess.
class QtUserDialogs : public UserDialogs {
public:
    SaveAnswer askToSave(QWidget *owner) override;
    QString chooseFileToOpen(QWidget *owner) override;
    QString chooseFileToSave(QWidget *owner, const QString &currentFile) override;
    void showError(QWidget *owner, const QString &text) override;
    void showMessage(QWidget *owner, const QString &text) override;

private:
    QString lastDirectory_;
};

class QtProcessStarter : public ProcessStarter {
public:
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override;
};

// The file dialogs' filter: Zorvic files (*.zv), then all files.
QStringList programFileFilters();
inline constexpr const char *kProgramSuffix = "zv";

} // namespace ZorvicIde
