// The run commands. F5: the hand-off file, the earlier engine revision's output
// and errors in the output window, input disabled while the IDE's standard input
// is open, Stop of an endless run and of a long last line. F6: the console
// runner and the terminal found, and the program and argument list started.
#include "codeeditor.h"
#include "editor.h"
#include "fakes.h"
#include "launch.h"
#include "output.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <new>
#include <stdexcept>
#include <unistd.h>

using ZorvicIde::SaveAnswer;

namespace {

// What the output window held when the watchdog's handler looked at it. If `shown` stays false the
// window did not come up, which empty texts alone could not tell.
struct Shown {
    bool shown = false;
    QString output;
    QString errors;
};

// Puts down a file that a lookup accepts as a program. The script has no need to run, as the
// process starter in these tests is a recorder; the execute permission is what counts.
void makeExecutable(const QString &file)
{
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("#!/bin/sh\nexit 0\n");
    out.close();
    // This replaces the whole permission set, so read and write are listed along with execute.
    QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner));
}

// Gives a marker for a file that cannot be opened: an empty result would equal the hand-off
// expected for an empty program, and a missing file would pass.
QByteArray readFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return in.readAll();
}

} // namespace

// Drives a real TEditorForm through its menu actions, with dialogs and process starts replaced by
// fakes. Each test first scripts what it expects, then triggers the action: F5 does not return
// until the output window has been dealt with, so a handler registered later would be too late.
// init() builds a new form and directory tree for each test row, and cleanup() restores the
// process-wide state (current directory, PATH, TERMINAL) and fails the row if a fake saw something
// unexpected or missed something expected.
class RunCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus `_data`, and runs it once per row,
    // with init() and cleanup() around each.
    void f5ShowsOutputAndErrors_data();
    void f5ShowsOutputAndErrors();
    void f5NextRunEmptiesErrors();
    void f5RunsAFileLineByLineWhateverItsBreaks_data();
    void f5RunsAFileLineByLineWhateverItsBreaks();
    void f5WithoutHandOffFile();
    void f5StopEndsTheRun_data();
    void f5StopEndsTheRun();
    void f5FailureInWords();
    void closingDuringRunStopsIt();
    void f6StartsRunnerInTerminal_data();
    void f6StartsRunnerInTerminal();
    void runnerLookupOrder_data();
    void runnerLookupOrder();
    void f6SaysWhatIsMissing_data();
    void f6SaysWhatIsMissing();
    void f6StartFailure();

private:
    void expectOutputWindow(Shown *shown);
    Shown runF5(const QString &program);
    void installTerminals(const QStringList &names);

    // Write end of the pipe that stands in for standard input. It stays open for the whole test
    // run.
    int stdinWriter_ = -1;
    QString originalDirectory_;
    QByteArray originalPath_;
    // A null array means the variable was not set, which differs from set but empty.
    QByteArray originalTerminal_;
    std::unique_ptr<QTemporaryDir> root_;
    QString startDirectory_;
    QString binDirectory_;
    std::unique_ptr<ZorvicTest::ScriptedDialogs> dialogs_;
    std::unique_ptr<ZorvicTest::ProcessRecorder> processes_;
    std::unique_ptr<ZorvicTest::ModalWatchdog> watchdog_;
    // Declared after the fakes it is built on, so that it is destroyed before them.
    std::unique_ptr<TEditorForm> form_;
    // Set anew by each init(); the pointer is not to be used between cleanup() and the next
    // init().
    TOutputForm *output_ = nullptr;
};

void RunCommandsTest::initTestCase()
{
    // The tests close and destroy the form again and again; without this, the last window closing
    // would ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Standard input stays open and silent, as a terminal ZorvicGUI was started
    // from: a read of it would wait.
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    // Descriptor 0 now refers to the pipe, so the first descriptor for its read end can be closed.
    QVERIFY(::dup2(fds[0], STDIN_FILENO) == STDIN_FILENO);
    ::close(fds[0]);
    // Closing this end would give readers an end of file at once instead of a wait.
    stdinWriter_ = fds[1];
    originalDirectory_ = QDir::currentPath();
    originalPath_ = qgetenv("PATH");
    originalTerminal_ = qgetenv("TERMINAL");
}

void RunCommandsTest::init()
{
    // Replacing the old object removes the previous row's directory. cleanup() has moved the
    // current directory out of it by then.
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    // A blank in the start directory must survive as part of one argument.
    startDirectory_ = root_->filePath(QStringLiteral("start dir"));
    binDirectory_ = root_->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(startDirectory_));
    QVERIFY(QDir().mkpath(binDirectory_));
    QVERIFY(QDir::setCurrent(startDirectory_));
    // The PATH holds this one directory, so a lookup finds the terminals a row installs and not
    // those of the machine.
    qputenv("PATH", binDirectory_.toLocal8Bit());
    // A TERMINAL set by whoever runs the tests would be tried ahead of the installed ones.
    qunsetenv("TERMINAL");

    dialogs_ = std::make_unique<ZorvicTest::ScriptedDialogs>();
    processes_ = std::make_unique<ZorvicTest::ProcessRecorder>();
    watchdog_ = std::make_unique<ZorvicTest::ModalWatchdog>();
    form_ = std::make_unique<TEditorForm>(*dialogs_, *processes_);
    output_ = new TOutputForm(form_.get());
    form_->setOutputForm(output_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // The form is not handed a directory: it has to take the current one, which is why
    // setCurrent() comes before its construction. The paths expected in the tests rest on this.
    QCOMPARE(form_->startDirectory(), startDirectory_);
}

void RunCommandsTest::cleanup()
{
    // Collected while the fakes and the form still exist, but checked at the very end: a failing
    // QVERIFY2 returns at once and would skip the restoring below.
    const QStringList problems = dialogs_->problems() + watchdog_->problems();
    // The form goes first, so that none is left using the old fakes when the next init() replaces
    // them.
    form_.reset();
    watchdog_.reset();
    QDir::setCurrent(originalDirectory_);
    qputenv("PATH", originalPath_);
    // Putting back an unset variable with qputenv would leave it set to an empty value.
    if (originalTerminal_.isNull()) {
        qunsetenv("TERMINAL");
    } else {
        qputenv("TERMINAL", originalTerminal_);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// Registers a handler that copies both memos and then dismisses the window. `shown` must outlive
// the action triggered next, as the handler writes through the pointer.
void RunCommandsTest::expectOutputWindow(Shown *shown)
{
    watchdog_->expect(QStringLiteral("OutputForm"), [this, shown](QWidget *window) {
        QCOMPARE(window, static_cast<QWidget *>(output_));
        shown->shown = true;
        shown->output = output_->OutputMemo->toPlainText();
        shown->errors = output_->ErrorMemo->toPlainText();
        // Comes after the copying, and meets the watchdog's rule that a handler makes its window
        // go away.
        output_->Button1->click();
    });
}

// Runs a program given as editor text and returns what the window showed. trigger() comes back
// after the window is dismissed, so the result is complete by the return.
Shown RunCommandsTest::runF5(const QString &program)
{
    Shown shown;
    form_->CodeEditor->setText(program);
    expectOutputWindow(&shown);
    // A run waiting on standard input is let go with a line the results then show.
    QTimer release;
    release.setSingleShot(true);
    connect(&release, &QTimer::timeout, [this] {
        if (form_->isRunning())
            QCOMPARE(::write(stdinWriter_, "7\n", 2), 2);
    });
    // Fires in the event loop that runs inside trigger(). A run over within 3 seconds writes
    // nothing: the timer is destroyed on return, so no stray line is left in the pipe for a later
    // test.
    release.start(3000);
    form_->Compileandrun1->trigger();
    return shown;
}

// The order of the names has no effect on which terminal is chosen; some rows list xterm first to
// show that.
void RunCommandsTest::installTerminals(const QStringList &names)
{
    for (const QString &name : names)
        makeExecutable(QDir(binDirectory_).filePath(name));
}

void RunCommandsTest::f5ShowsOutputAndErrors_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");

    QTest::newRow("comma is a decimal point") << "print 3,5" << "3.5" << "";
    // The comma is replaced inside string literals too, so "a, b" comes out as "a. b".
    QTest::newRow("comma in a string") << "print \"a, b\"" << "a. b" << "";
    // The failing second line ends the run: `print x` adds nothing to the 1.
    QTest::newRow("output before an error")
        << "print 1\nx = 1 % 1\nprint x" << "1"
        << "Line 2: Error: Cannot evaluate \"(1) % (1) \"\nLine 2: Errors not allowed, for now.";
    // Here the run goes on after the error, and the failed value prints as 0.
    QTest::newRow("function as a value") << "print sin" << "0"
                                         << "Line 1: Error: sin is a function.\n";
    QTest::newRow("no console statement") << "vesk" << ""
                                          << "Line 1: Error: Variable vesk is undefined.\n";
    // The 1 printed before `input` is not in the expected output. A run that waited for the open
    // standard input would be caught here, by the 7 that runF5() sends.
    QTest::newRow("input reads nothing") << "print 1\ninput\nprint 2" << "2" << "";
    QTest::newRow("input reads an empty line")
        << "x = input\nprint x" << ""
        << "Line 1: Error: Binary operator cannot be used\nError: Variable x is undefined.\n"
           "Line 1: Errors not allowed, for now.";
    // The window comes up even when there is nothing to show.
    QTest::newRow("prints nothing") << "" << "" << "";
}

void RunCommandsTest::f5ShowsOutputAndErrors()
{
    QFETCH(QString, program);
    QFETCH(QString, output);
    QFETCH(QString, errors);

    const Shown shown = runF5(program);
    QVERIFY(shown.shown);
    QCOMPARE(shown.output, output);
    QCOMPARE(shown.errors, errors);

    // The hand-off ends the last line with LF: "print 3,5" becomes 10 bytes. An empty program
    // gives an empty file, not a lone line break.
    const QByteArray handOff = program.isEmpty() ? QByteArray() : program.toUtf8() + '\n';
    QCOMPARE(readFile(QDir(startDirectory_).filePath(QStringLiteral("compiler.dat"))), handOff);
    QCOMPARE(form_->handOffPath(), QDir(startDirectory_).filePath(QStringLiteral("compiler.dat")));
    QCOMPARE(form_->fileName(), QString());
    // Writing the hand-off is not a save: the text stays unnamed and modified. Setting an empty
    // text in the new form does not modify it.
    QCOMPARE(form_->isModified(), !program.isEmpty());
}

void RunCommandsTest::f5NextRunEmptiesErrors()
{
    const Shown failed = runF5(QStringLiteral("print sin"));
    // Without an error in the first run, the empty error text of the second would prove nothing.
    QVERIFY(!failed.errors.isEmpty());
    const Shown good = runF5(QStringLiteral("print 2"));
    QCOMPARE(good.output, QStringLiteral("2"));
    QCOMPARE(good.errors, QString());
}

void RunCommandsTest::f5RunsAFileLineByLineWhateverItsBreaks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("handOff");
    QTest::newRow("LF") << QByteArray("print 1\nprint 2\n") << QByteArray("print 1\nprint 2\n");
    // CR LF passes through unchanged, since each line already ends at its LF.
    QTest::newRow("CR LF") << QByteArray("print 1\r\nprint 2\r\n")
                           << QByteArray("print 1\r\nprint 2\r\n");
    // Found by review: the engine ends lines at LF only, so the hand-off of a CR file
    // gets LF, or the whole program would be one line.
    QTest::newRow("CR") << QByteArray("print 1\rprint 2\r") << QByteArray("print 1\nprint 2\n");
}

void RunCommandsTest::f5RunsAFileLineByLineWhateverItsBreaks()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, handOff);
    const QString path = QDir(startDirectory_).filePath(QStringLiteral("breaks.zv"));
    {
        // Opened without text mode so the bytes reach the disk as given; the enclosing block
        // closes the file before the form reads it.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
    }
    QVERIFY(form_->openFile(path));
    Shown shown;
    expectOutputWindow(&shown);
    form_->Compileandrun1->trigger();
    QVERIFY(shown.shown);
    // Two prints with no break between them. It shows that both lines ran as lines of their own.
    QCOMPARE(shown.output, QStringLiteral("12"));
    QCOMPARE(shown.errors, QString());
    QCOMPARE(readFile(QDir(startDirectory_).filePath(QStringLiteral("compiler.dat"))), handOff);
}

void RunCommandsTest::f5WithoutHandOffFile()
{
    form_->CodeEditor->setText(QStringLiteral("print 1"));
    // With its directory gone the hand-off cannot be created. The text is set before, so the write
    // is the step that fails.
    QVERIFY(QDir(startDirectory_).removeRecursively());
    dialogs_->expectError();
    form_->Compileandrun1->trigger(); // no output window may appear
    QCOMPARE(dialogs_->errorsShown.size(), 1);
    QVERIFY2(dialogs_->errorsShown.first().contains(form_->handOffPath()),
             qPrintable(dialogs_->errorsShown.first()));
}

void RunCommandsTest::f5StopEndsTheRun_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("stoppedLine"); // empty: any line

    // The stop may land on the label or on the goto, depending on timing, so the row does not fix
    // the line.
    QTest::newRow("endless loop") << "print 1\nlabel \"a\"\ngoto \"a\"" << "1" << "";
    // f40 makes 2^40 calls: the stop comes in the last line, and must be reported
    // rather than the run pass for a success.
    QString calls = QStringLiteral("print 1\nfunction \"f1\" x+1\n");
    for (int k = 2; k <= 40; ++k)
        calls += QStringLiteral("function \"f%1\" f%2(x) + f%2(x+1)\n").arg(k).arg(k - 1);
    QTest::newRow("long last line") << calls + "print f40(1)" << "10" << "42";
}

void RunCommandsTest::f5StopEndsTheRun()
{
    QFETCH(QString, program);
    QFETCH(QString, output);
    QFETCH(QString, stoppedLine);

    QElapsedTimer clock;
    // Stays -1 if the progress dialog does not appear, which fails the check on the delay as well.
    qint64 shownAfter = -1;
    // The handler runs inside trigger(), so it may refer to the locals of this test.
    watchdog_->expect(QStringLiteral("RunProgressDialog"), [&](QWidget *dialog) {
        shownAfter = clock.elapsed();
        QVERIFY(form_->isRunning());
        auto *stop = dialog->findChild<QPushButton *>(QStringLiteral("StopButton"));
        QVERIFY(stop);
        QCOMPARE(stop->text(), QStringLiteral("Stop"));
        stop->click();
    });
    Shown shown;
    expectOutputWindow(&shown);
    form_->CodeEditor->setText(program);
    clock.start();
    form_->Compileandrun1->trigger();

    // The dialog must hold back for a while, so that a short run does not flash it up.
    QVERIFY(shownAfter >= 450);
    QVERIFY(!form_->isRunning());
    QVERIFY(shown.shown);
    QCOMPARE(shown.output, output);
    // Anchored at both ends: an additional error line beside the report of the stop fails the
    // match.
    const QRegularExpression report(
        QStringLiteral("^Line %1: Error: The run was stopped\n$")
            .arg(stoppedLine.isEmpty() ? QStringLiteral("\\d+") : stoppedLine));
    QVERIFY2(report.match(shown.errors).hasMatch(), qPrintable(shown.errors));
}

void RunCommandsTest::f5FailureInWords()
{
    // bad_alloc is itself a std::exception, so it has to be told apart before the general case,
    // which shows what(). The thrown 42 covers a value that is no exception class.
    QCOMPARE(ZorvicIde::runFailureText(std::make_exception_ptr(std::bad_alloc())),
             QStringLiteral("The run failed: out of memory"));
    QCOMPARE(ZorvicIde::runFailureText(std::make_exception_ptr(std::runtime_error("no disk"))),
             QStringLiteral("The run failed: no disk"));
    QCOMPARE(ZorvicIde::runFailureText(std::make_exception_ptr(42)),
             QStringLiteral("The run failed: unknown failure"));
}

void RunCommandsTest::closingDuringRunStopsIt()
{
    // Closing the form, rather than pressing Stop, must end the run and take the progress dialog
    // away.
    watchdog_->expect(QStringLiteral("RunProgressDialog"), [this](QWidget *) {
        form_->close();
    });
    // The text set below is modified, so closing asks about saving; No lets it go on without a
    // file dialog.
    dialogs_->expectAskToSave(SaveAnswer::No);
    form_->CodeEditor->setText(QStringLiteral("label \"a\"\ngoto \"a\""));
    form_->Compileandrun1->trigger(); // no output window after a close
    // Polls, since the close may take effect after trigger() has returned.
    QTRY_VERIFY(!form_->isVisible());
    QVERIFY(!form_->isRunning());
}

void RunCommandsTest::f6StartsRunnerInTerminal_data()
{
    QTest::addColumn<QString>("terminalVariable");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("terminal");
    // The arguments that go between the terminal and the command it is to run; they differ by
    // terminal.
    QTest::addColumn<QStringList>("mark");

    QTest::newRow("x-terminal-emulator before the others")
        << "" << QStringList{"xterm", "x-terminal-emulator"} << "x-terminal-emulator"
        << QStringList{"-e"};
    QTest::newRow("TERMINAL first") << "kitty" << QStringList{"kitty", "x-terminal-emulator"}
                                    << "kitty" << QStringList{};
    // A terminal of unknown kind gets "-e". "@bin" stands for the temporary directory, which does
    // not exist yet when the rows are made.
    QTest::newRow("TERMINAL as a path, unknown kind")
        << "@bin/myterm" << QStringList{"myterm", "xterm"} << "myterm" << QStringList{"-e"};
    // A TERMINAL that cannot be found is passed over without an error, and the search goes on.
    QTest::newRow("TERMINAL not installed") << "nosuchterm" << QStringList{"xterm"} << "xterm"
                                            << QStringList{"-e"};
    QTest::newRow("gnome-terminal") << "" << QStringList{"xterm", "gnome-terminal"}
                                    << "gnome-terminal" << QStringList{"--"};
    QTest::newRow("konsole") << "" << QStringList{"konsole"} << "konsole" << QStringList{"-e"};
    QTest::newRow("xfce4-terminal") << "" << QStringList{"xfce4-terminal"} << "xfce4-terminal"
                                    << QStringList{"-x"};
    QTest::newRow("mate-terminal") << "" << QStringList{"mate-terminal"} << "mate-terminal"
                                   << QStringList{"-x"};
    QTest::newRow("wezterm") << "" << QStringList{"wezterm"} << "wezterm"
                             << QStringList{"start", "--"};
    QTest::newRow("xterm") << "" << QStringList{"xterm"} << "xterm" << QStringList{"-e"};
}

void RunCommandsTest::f6StartsRunnerInTerminal()
{
    QFETCH(QString, terminalVariable);
    QFETCH(QStringList, installed);
    QFETCH(QString, terminal);
    QFETCH(QStringList, mark);

    installTerminals(installed);
    // The form already exists at this point, so the variable has to be read when the command runs,
    // not when the form is built.
    if (!terminalVariable.isEmpty())
        qputenv("TERMINAL", terminalVariable.replace("@bin", binDirectory_).toLocal8Bit());
    const QString runner = QDir(startDirectory_).filePath(QStringLiteral("ConsoleZorvic"));
    makeExecutable(runner);
    // A second copy on the PATH: the expected arguments show that the one in the start directory
    // wins.
    makeExecutable(QDir(binDirectory_).filePath(QStringLiteral("ConsoleZorvic")));

    QTest::keyClicks(form_->CodeEditor, QStringLiteral("print 3,5"));
    form_->Compileandruninconsole1->trigger();

    const QString handOff = QDir(startDirectory_).filePath(QStringLiteral("compiler.dat"));
    QCOMPARE(processes_->starts.size(), 1);
    const ZorvicTest::ProcessRecorder::Start &start = processes_->starts.first();
    QCOMPARE(start.program, QDir(binDirectory_).filePath(terminal));
    // For xterm this gives "-e", the runner's path, the hand-off's path. Each path is one list
    // element, so the blank in "start dir" needs no quoting.
    const QStringList arguments = mark + QStringList{runner, handOff};
    QCOMPARE(start.arguments, arguments);
    QCOMPARE(start.workingDirectory, startDirectory_);
    QCOMPARE(readFile(handOff), QByteArray("print 3,5\n"));
    QVERIFY(form_->isModified());
    QCOMPARE(form_->fileName(), QString());
}

void RunCommandsTest::runnerLookupOrder_data()
{
    QTest::addColumn<bool>("inStart");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QString>("found");

    // Each row takes away the place that won in the row before, so the next in order must be
    // found.
    QTest::newRow("start directory first") << true << true << true << "start";
    QTest::newRow("then beside the program") << false << true << true << "program";
    QTest::newRow("then on the PATH") << false << false << true << "bin";
    QTest::newRow("nowhere") << false << false << false << "";
}

void RunCommandsTest::runnerLookupOrder()
{
    QFETCH(bool, inStart);
    QFETCH(bool, besideProgram);
    QFETCH(bool, onPath);
    QFETCH(QString, found);

    const QString programDirectory = root_->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(programDirectory));
    const QString name = QStringLiteral("ConsoleZorvic");
    if (inStart)
        makeExecutable(QDir(startDirectory_).filePath(name));
    if (besideProgram)
        makeExecutable(QDir(programDirectory).filePath(name));
    if (onPath)
        makeExecutable(QDir(binDirectory_).filePath(name));
    // Not executable: does not count.
    QFile plain(QDir(programDirectory).filePath(name));
    // In the last two rows this plain file lies beside the program, where a lookup that checks for
    // existence alone would stop.
    if (!besideProgram) {
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
    }

    // `found` names a directory under the root, except "start", which stands for the one with a
    // blank in its name. Finding nothing gives an empty string.
    const QString expected = found.isEmpty()
                                 ? QString()
                                 : QDir(found == "start" ? startDirectory_
                                                         : root_->filePath(found))
                                       .filePath(name);
    QCOMPARE(ZorvicIde::findConsoleRunner(startDirectory_, programDirectory), expected);
}

void RunCommandsTest::f6SaysWhatIsMissing_data()
{
    QTest::addColumn<bool>("haveRunner");
    QTest::addColumn<bool>("haveTerminal");
    QTest::newRow("no runner") << false << true;
    QTest::newRow("no terminal") << true << false;
    QTest::newRow("neither") << false << false;
}

void RunCommandsTest::f6SaysWhatIsMissing()
{
    QFETCH(bool, haveRunner);
    QFETCH(bool, haveTerminal);
    if (haveRunner)
        makeExecutable(QDir(startDirectory_).filePath(QStringLiteral("ConsoleZorvic")));
    if (haveTerminal)
        installTerminals({QStringLiteral("xterm")});

    form_->CodeEditor->setText(QStringLiteral("print 1"));
    // One error is scripted, so with both missing a single message has to name both.
    dialogs_->expectError();
    form_->Compileandruninconsole1->trigger();

    QCOMPARE(processes_->starts.size(), 0);
    QCOMPARE(dialogs_->errorsShown.size(), 1);
    const QString error = dialogs_->errorsShown.first();
    // Checked in both directions: the message must name what is missing and must not mention what
    // is there.
    QCOMPARE(error.contains(QStringLiteral("ConsoleZorvic")), !haveRunner);
    QCOMPARE(error.contains(QStringLiteral("terminal")), !haveTerminal);
}

void RunCommandsTest::f6StartFailure()
{
    makeExecutable(QDir(startDirectory_).filePath(QStringLiteral("ConsoleZorvic")));
    installTerminals({QStringLiteral("xterm")});
    // The recorder now reports failure, yet the attempt is still recorded: one start is expected,
    // with no second try.
    processes_->result = false;
    form_->CodeEditor->setText(QStringLiteral("print 1"));
    dialogs_->expectError();
    form_->Compileandruninconsole1->trigger();
    QCOMPARE(processes_->starts.size(), 1);
    // value(0) gives an empty string if no error was shown, so the check fails instead of reading
    // past the list.
    QVERIFY2(dialogs_->errorsShown.value(0).contains(QDir(binDirectory_).filePath("xterm")),
             qPrintable(dialogs_->errorsShown.value(0)));
}

// The test class is declared in a .cpp file, so the moc output for it has to be included after
// this.
QTEST_MAIN(RunCommandsTest)
#include "run_commands_test.moc"
