// Stand-ins for the desktop in the IDE tests: scripted dialogs, a recorder for
// process starts, and a watchdog that answers the modal windows a test expects
// and fails on any other.
#pragma once

#include "services.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ZorvicTest {

// Each call must have been scripted, in order; anything else is a failure.
class ScriptedDialogs : public ZorvicIde::UserDialogs {
public:
    void expectAskToSave(ZorvicIde::SaveAnswer answer);
    // An empty path means the user cancels the dialog.
    void expectOpenDialog(const QString &path);
    void expectSaveDialog(const QString &path);
    void expectError();
    void expectMessage();

    ZorvicIde::SaveAnswer askToSave(QWidget *owner) override;
    QString chooseFileToOpen(QWidget *owner) override;
    QString chooseFileToSave(QWidget *owner, const QString &currentFile) override;
    void showError(QWidget *owner, const QString &text) override;
    void showMessage(QWidget *owner, const QString &text) override;

    // Unexpected calls and scripted calls that never came.
    QStringList problems() const;
    QStringList errorsShown;
    QStringList messagesShown;

private:
    enum class Kind { AskToSave, Open, Save, Error, Message };
    struct Step {
        Kind kind;
        ZorvicIde::SaveAnswer answer;
        QString path;
    };
    const Step *next(Kind kind, const char *what);

    QList<Step> script_;
    qsizetype used_ = 0;
    QStringList unexpected_;
};

class ProcessRecorder : public ZorvicIde::ProcessStarter {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override;

    QList<Start> starts;
    bool result = true;
};

// Polls for modal windows. Each expected one (by object name) gets its handler,
// which must close it or make it go away; any other is recorded and closed.
class ModalWatchdog : public QObject {
public:
    ModalWatchdog();
    void expect(const QString &objectName, std::function<void(QWidget *)> handler);
    QStringList problems() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();
    struct Expectation {
        QString objectName;
        std::function<void(QWidget *)> handler;
    };
    QTimer timer_;
    QList<Expectation> expected_;
    QPointer<QWidget> handled_;
    QStringList unexpected_;
};

} // namespace ZorvicTest
