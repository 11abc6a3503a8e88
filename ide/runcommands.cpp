// The run commands of TEditorForm. F5 runs the program with the IDE's own
// engine (the earlier revision) on a worker thread, so the window keeps
// painting and a Stop button can reach the engine; F6 hands the program to the
// console runner in a terminal window of its own.
#include "editor.h"

#include "codeeditor.h"
#include "compiler.h"
#include "launch.h"
#include "output.h"
#include "services.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>

namespace {

// A run that ends sooner than this shows no progress window at all.
constexpr int kProgressDelayMs = 500;

const QString kHandOffName = QStringLiteral("compiler.dat");

// Shown while a long run goes on; Stop (or closing it) asks the engine to stop.
class RunProgressDialog : public QDialog {
public:
    explicit RunProgressDialog(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("RunProgressDialog"));
        setWindowTitle(QStringLiteral("Zorvic complier"));
        setModal(true);
        label_ = new QLabel(QStringLiteral("The program is running..."), this);
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0);
        stopButton_ = new QPushButton(QStringLiteral("Stop"), this);
        stopButton_->setObjectName(QStringLiteral("StopButton"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label_);
        layout->addWidget(bar);
        layout->addWidget(stopButton_, 0, Qt::AlignHCenter);
        connect(stopButton_, &QPushButton::clicked, this, &RunProgressDialog::reject);
    }

    std::function<void()> onStop;

    void reject() override
    {
        // The dialog stays until the run has really ended.
        if (!stopButton_->isEnabled())
            return;
        stopButton_->setEnabled(false);
        label_->setText(QStringLiteral("Stopping the program..."));
        if (onStop)
            onStop();
    }

private:
    QLabel *label_ = nullptr;
    QPushButton *stopButton_ = nullptr;
};

} // namespace

QString TEditorForm::handOffPath() const { return QDir(startDirectory_).filePath(kHandOffName); }

bool TEditorForm::writeHandOff(QString *path)
{
    // Relative names in the program (%include) are taken from the start directory.
    QDir::setCurrent(startDirectory_);
    *path = handOffPath();
    return saveTo(*path, true);
}

bool TEditorForm::runInProcess(Vesk::ZorvicCompiler &compiler, std::istream &program)
{
    std::exception_ptr failure;
    QThread *worker = QThread::create([&] {
        try {
            compiler.run(program);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);

    RunProgressDialog progress(this);
    progress.onStop = [&compiler] { compiler.requestStop(); };
    QTimer delay;
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, &progress, [&] {
        if (worker->isRunning())
            progress.open();
    });

    activeRun_ = &compiler;
    Compileandrun1->setEnabled(false);
    Compileandruninconsole1->setEnabled(false);
    worker->start();
    delay.start(kProgressDelayMs);
    loop.exec();
    worker->wait();
    delete worker;
    delay.stop();
    progress.hide();
    activeRun_ = nullptr;
    Compileandrun1->setEnabled(true);
    Compileandruninconsole1->setEnabled(true);

    if (!failure)
        return true;
    dialogs_.showError(this, ZorvicIde::runFailureText(failure));
    return false;
}

QString ZorvicIde::runFailureText(std::exception_ptr failure)
{
    QString reason = QStringLiteral("unknown failure");
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        // what() says only "std::bad_alloc".
        reason = QStringLiteral("out of memory");
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("The run failed: %1").arg(reason);
}

void TEditorForm::Compileandrun1Click()
{
    if (isRunning())
        return;
    QString path;
    if (!writeHandOff(&path))
        return;
    Vesk::ZorvicCompiler compiler(Vesk::Revision::Earlier);
    std::ifstream program(QFile::encodeName(path).toStdString());
    if (!program) {
        dialogs_.showError(this, QStringLiteral("Cannot read \"%1\": %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // Input is disabled here: `input` reads an empty line at once, and what it
    // flushes before reading is dropped. The IDE's own standard input (a terminal
    // it was started from) would hold the run in the read, out of Stop's reach.
    std::istringstream noInput;
    std::ostringstream dropped;
    compiler.setConsole(&noInput, &dropped);
    // After a failure (memory ran out, say) the results are not shown: copying them
    // for the window could fail again, outside any handler.
    const bool ran = runInProcess(compiler, program);

    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!ran || !outputForm_)
        return;
    const QString errors =
        compiler.hasErrors() ? CodeEditor->decode(QByteArray::fromStdString(compiler.errorText()))
                             : QString();
    outputForm_->showResults(CodeEditor->decode(QByteArray::fromStdString(compiler.outputText())),
                             errors);
    outputForm_->exec();
}

void TEditorForm::Compileandruninconsole1Click()
{
    QString path;
    if (!writeHandOff(&path))
        return;
    const QString programDirectory = QCoreApplication::applicationDirPath();
    const QString runner = ZorvicIde::findConsoleRunner(startDirectory_, programDirectory);
    const std::optional<ZorvicIde::Terminal> terminal = ZorvicIde::findTerminal();

    QStringList missing;
    if (runner.isEmpty()) {
        missing << QStringLiteral("The console runner %1 was found neither in %2, nor beside "
                                  "ZorvicGUI in %3, nor on the PATH.")
                       .arg(QString::fromLatin1(ZorvicIde::kConsoleRunnerName), startDirectory_,
                            programDirectory);
    }
    if (!terminal) {
        missing << QStringLiteral("No terminal program was found: set the environment variable "
                                  "TERMINAL, or install one of x-terminal-emulator, %1.")
                       .arg(ZorvicIde::commonTerminals().join(QStringLiteral(", ")));
    }
    if (!missing.isEmpty()) {
        dialogs_.showError(this, missing.join(QStringLiteral("\n\n")));
        return;
    }
    const ZorvicIde::Launch launch = ZorvicIde::launchInTerminal(*terminal, runner, {path});
    if (!processes_.startDetached(launch.program, launch.arguments, startDirectory_)) {
        dialogs_.showError(this, QStringLiteral("Cannot start %1 %2.")
                                     .arg(launch.program, launch.arguments.join(QLatin1Char(' '))));
    }
}
