// The editor window: its menu and status bar, the file commands with the
// modified/fileName states, the question before changes are lost (with its
// Cancel), failed loads and saves, and the caret position shown after a key or
// a click.
#include "codeeditor.h"
#include "editor.h"
#include "fakes.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using ZorvicIde::SaveAnswer;

// Each test gets a fresh window, a temporary directory and scripted dialogs. A test first lists
// the dialogs it expects, in order, then triggers a command, and afterwards looks at the text, the
// file name, the modified state and the files. cleanup fails the test if a dialog came that was
// not listed or a listed one did not come, so leaving a dialog out of the script is itself a
// check.
class EditorFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowMenuAndStatusBar();
    void shortcutRunsTheCommand();
    void aboutBox();
    void questionBeforeChangesAreLost_data();
    void questionBeforeChangesAreLost();
    void cancelledOpenAsksNothing();
    void openAndNewLeaveCleanText();
    void newTextIsUtf8AndLfAfterLatin1CrLfFile();
    void failedOpenKeepsEverything();
    void fileGivenAtStartIsOpened();
    void saveWithoutFileCancelled();
    void saveWritesTheWholeFileWithoutBackup();
    void failedSaveLeavesTheOldFile();
    void statusBarShowsCaretAfterKeyOrClick();

private:
    QString path(const QString &name) const { return dir_->filePath(name); }
    void writeFile(const QString &file, const QByteArray &bytes);
    QByteArray readFile(const QString &file);
    QString panelText() const { return form_->StatusPanels[0]->text(); }
    // Hidden and system files are listed too, so a backup or temporary file left by a save would
    // show up.
    QStringList filesInDirectory() const
    {
        return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Members are destroyed in reverse order, so form_ must stay last: it works with the dialogs
    // and the process recorder declared before it.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ZorvicTest::ScriptedDialogs> dialogs_;
    std::unique_ptr<ZorvicTest::ProcessRecorder> processes_;
    std::unique_ptr<ZorvicTest::ModalWatchdog> watchdog_;
    std::unique_ptr<TEditorForm> form_;
};

// The Exit tests hide the only window. By default Qt then asks the application to quit, but later
// tests still need it running.
void EditorFormTest::initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

// Qt Test calls this before each test function and, for a test with a table, before each row.
void EditorFormTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    dialogs_ = std::make_unique<ZorvicTest::ScriptedDialogs>();
    processes_ = std::make_unique<ZorvicTest::ProcessRecorder>();
    watchdog_ = std::make_unique<ZorvicTest::ModalWatchdog>();
    form_ = std::make_unique<TEditorForm>(*dialogs_, *processes_);
    form_->show();
    // The caret test needs a window that is really on screen, since it clicks at pixel positions.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void EditorFormTest::cleanup()
{
    // The problems are collected first, because the watchdog is destroyed two lines further on.
    // The check comes last, because a failing QVERIFY2 returns at once and would leave the window
    // alive.
    const QStringList problems = dialogs_->problems() + watchdog_->problems();
    form_.reset();
    watchdog_.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The file is closed when out goes out of scope, so the bytes are on disk before the caller goes
// on.
void EditorFormTest::writeFile(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text, which then appears in the failed comparison of
// the caller.
QByteArray EditorFormTest::readFile(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return in.readAll();
}

void EditorFormTest::windowMenuAndStatusBar()
{
    QCOMPARE(form_->windowTitle(), QStringLiteral("Zorvic complier"));
    QCOMPARE(form_->pos(), QPoint(113, 83));
    QCOMPARE(form_->size(), QSize(440, 403));
    QCOMPARE(form_->minimumSize(), QSize(418, 250));
    QCOMPARE(form_->centralWidget(), form_->CodeEditor);
    QCOMPARE(form_->CodeEditor->objectName(), QStringLiteral("CodeEditor"));
    QCOMPARE(form_->menuBar()->objectName(), QStringLiteral("MainMenu1"));

    // Menu, item, caption, shortcut; "-" is a separator.
    const QStringList expected = {
        "File1 &File",
        "New1 &New Ctrl+N",
        "N1 -",
        "Open1 &Open... Ctrl+O",
        "N2 -",
        "Save1 &Save Ctrl+S",
        "Saveas1 Save &as...",
        "N3 -",
        "Exit1 &Exit",
        "Compile1 &Compile",
        "Compileandrun1 &Compile and run... (input disabled) F5",
        "Compileandruninconsole1 Compile and run in console... F6",
        "Help1 &Help",
        "About1 &About...",
    };
    // The menus are walked in display order into one flat list, so a single comparison covers
    // order, names, captions, separators and shortcuts. An item without a shortcut gets no third
    // part.
    QStringList actual;
    for (QAction *menuAction : form_->menuBar()->actions()) {
        QMenu *menu = menuAction->menu();
        // Stops the test before the pointer is used if an entry of the menu bar has no menu.
        QVERIFY(menu);
        actual << menu->objectName() + ' ' + menu->title();
        for (QAction *item : menu->actions()) {
            QString row = item->objectName() + ' ' + (item->isSeparator() ? "-" : item->text());
            if (!item->shortcut().isEmpty())
                row += ' ' + item->shortcut().toString();
            actual << row;
        }
    }
    QCOMPARE(actual, expected);

    QCOMPARE(form_->statusBar()->objectName(), QStringLiteral("StatusBar"));
    QCOMPARE(form_->StatusPanels[0]->width(), 80);
    QCOMPARE(form_->StatusPanels[1]->width(), 50);
    // Both panels are empty at the start; the first is filled later by a key or a click.
    QCOMPARE(form_->StatusPanels[0]->text(), QString());
    QCOMPARE(form_->StatusPanels[1]->text(), QString());
}

void EditorFormTest::shortcutRunsTheCommand()
{
    // Text set this way counts as a change, so New has to ask before clearing it.
    form_->CodeEditor->setText(QStringLiteral("print 1"));
    form_->activateWindow();
    // Shortcuts reach the active window, so the key must wait until this window is active.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    dialogs_->expectAskToSave(SaveAnswer::No);
    // The key goes to the editor and not to the menu, so the editor must let the window have
    // Ctrl+N.
    QTest::keyClick(form_->CodeEditor, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(form_->CodeEditor->text(), QString());
}

void EditorFormTest::aboutBox()
{
    dialogs_->expectMessage();
    form_->About1->trigger();
    QCOMPARE(dialogs_->messagesShown.size(), 1);
    const QString text = dialogs_->messagesShown.first();
    QVERIFY(text.contains(QStringLiteral("Zorvic")));
    // The macro has to be a string literal to join with its neighbours. The line break right after
    // it means that nothing may follow the version on its line.
    QVERIFY(text.contains(QStringLiteral("Version " ZORVIC_VERSION "\n")));
    QVERIFY(text.contains(QStringLiteral("MIT licence")));
    QVERIFY(text.contains(QStringLiteral("language.md")));
    QVERIFY(!text.contains(QStringLiteral("example.org")));
}

void EditorFormTest::questionBeforeChangesAreLost_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesOn");

    // answer: no, cancel, yes (saved), yes-dialog-cancelled, yes-save-fails
    for (const char *command : {"new", "open", "exit"}) {
        // Three commands with five answers give 15 rows, named for example "open, cancel". goesOn
        // is true for the two answers after which the old text is either given up or safely on
        // disk.
        auto row = [command](const char *answer, bool goesOn) {
            QTest::addRow("%s, %s", command, answer)
                << QString::fromLatin1(command) << QString::fromLatin1(answer) << goesOn;
        };
        row("no", true);
        row("yes", true);
        row("cancel", false);
        row("yes-dialog-cancelled", false);
        row("yes-save-fails", false);
    }
}

void EditorFormTest::questionBeforeChangesAreLost()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);

    const QString other = path(QStringLiteral("other.zv"));
    writeFile(other, "print 2\n");
    const QString saved = path(QStringLiteral("saved.zv"));
    // The directory "missing" is not created, so saving to this path fails.
    const QString unwritable = path(QStringLiteral("missing/saved.zv"));

    // Typing goes through the same path as a user's keys and must set the modified state.
    QTest::keyClicks(form_->CodeEditor, QStringLiteral("print 1"));
    QVERIFY(form_->isModified());

    // The script is strict about order: the Open dialog is expected before the question, so the
    // file is chosen first and the old text is asked about afterwards.
    if (command == "open")
        dialogs_->expectOpenDialog(other);
    if (answer == "no") {
        dialogs_->expectAskToSave(SaveAnswer::No);
    } else if (answer == "cancel") {
        dialogs_->expectAskToSave(SaveAnswer::Cancel);
    } else {
        dialogs_->expectAskToSave(SaveAnswer::Yes);
        if (answer == "yes") {
            dialogs_->expectSaveDialog(saved);
        } else if (answer == "yes-dialog-cancelled") {
            // An empty path stands for a cancelled dialog.
            dialogs_->expectSaveDialog(QString());
        } else {
            // A failed save brings one more dialog, the error box, after the path was chosen.
            dialogs_->expectSaveDialog(unwritable);
            dialogs_->expectError();
        }
    }

    if (command == "new") {
        form_->New1->trigger();
    } else if (command == "open") {
        form_->Open1->trigger();
    } else {
        form_->Exit1->trigger();
    }

    if (answer == "yes") {
        // The typed text had no line break at its end; saving adds one.
        QCOMPARE(readFile(saved), QByteArray("print 1\n"));
    } else {
        QVERIFY(!QFile::exists(saved));
    }
    if (answer == "yes-save-fails") {
        QCOMPARE(dialogs_->errorsShown.size(), 1);
        // The message must name the path that could not be written.
        QVERIFY2(dialogs_->errorsShown.first().contains(unwritable),
                 qPrintable(dialogs_->errorsShown.first()));
    }

    // When the command stops, the window is as it was before. The file name stays empty too, so a
    // failed save does not take over the chosen name.
    if (!goesOn) {
        QVERIFY(form_->isVisible());
        QCOMPARE(form_->CodeEditor->text(), QStringLiteral("print 1"));
        QVERIFY(form_->isModified());
        QCOMPARE(form_->fileName(), QString());
    } else if (command == "new") {
        QCOMPARE(form_->CodeEditor->text(), QString());
        QVERIFY(!form_->isModified());
        QCOMPARE(form_->fileName(), QString());
    } else if (command == "open") {
        QCOMPARE(form_->CodeEditor->text(), QStringLiteral("print 2\n"));
        QVERIFY(!form_->isModified());
        // After yes, the text was saved as saved.zv, but the window now belongs to the opened
        // file.
        QCOMPARE(form_->fileName(), other);
    } else {
        QVERIFY(!form_->isVisible());
    }
}

void EditorFormTest::cancelledOpenAsksNothing()
{
    QTest::keyClicks(form_->CodeEditor, QStringLiteral("x = 1"));
    // No question is scripted. If one came it would be recorded as unexpected, and cleanup would
    // fail the test.
    dialogs_->expectOpenDialog(QString());
    form_->Open1->trigger();
    QCOMPARE(form_->CodeEditor->text(), QStringLiteral("x = 1"));
    QVERIFY(form_->isModified());
    QCOMPARE(form_->fileName(), QString());
}

void EditorFormTest::openAndNewLeaveCleanText()
{
    const QString file = path(QStringLiteral("a.zv"));
    writeFile(file, "print 1\n");
    dialogs_->expectOpenDialog(file);
    form_->Open1->trigger();
    QCOMPARE(form_->fileName(), file);
    QVERIFY(!form_->isModified());
    QCOMPARE(form_->windowTitle(), QStringLiteral("Zorvic complier"));

    // Clean text: New asks nothing and forgets the file.
    form_->New1->trigger();
    // A question at this point would fail in cleanup, since none was scripted.
    QCOMPARE(form_->CodeEditor->text(), QString());
    QCOMPARE(form_->fileName(), QString());
    QVERIFY(!form_->isModified());

    // One key after New is enough to make the text modified again, so Exit has to ask.
    QTest::keyClicks(form_->CodeEditor, QStringLiteral("y"));
    QVERIFY(form_->isModified());
    dialogs_->expectAskToSave(SaveAnswer::No);
    form_->Exit1->trigger();
    QVERIFY(!form_->isVisible());
}

void EditorFormTest::newTextIsUtf8AndLfAfterLatin1CrLfFile()
{
    const QString latin1 = path(QStringLiteral("latin1.zv"));
    writeFile(latin1, "print \"\xe9\"\r\n");
    dialogs_->expectOpenDialog(latin1);
    form_->Open1->trigger();
    // The loaded text keeps its CR LF breaks, and the single byte e9 has become the letter.
    QCOMPARE(form_->CodeEditor->text(), QStringLiteral("print \"\u00e9\"\r\n"));

    form_->New1->trigger();
    // The euro sign does not exist in Latin-1, so it can be saved only if New has dropped the
    // encoding of the opened file.
    form_->CodeEditor->setText(QStringLiteral("print \"\u00e9\u20ac\""));
    // The caret has to be at the end, or Return would split the text somewhere else.
    form_->CodeEditor->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    QTest::keyClick(form_->CodeEditor, Qt::Key_Return);
    QTest::keyClicks(form_->CodeEditor, QStringLiteral("print 2"));
    const QString saved = path(QStringLiteral("new.zv"));
    dialogs_->expectSaveDialog(saved);
    form_->Save1->trigger();
    // The letter takes two bytes and the euro sign three in UTF-8. The typed break and the one
    // added at the end are both LF.
    QCOMPARE(readFile(saved), QByteArray("print \"\xc3\xa9\xe2\x82\xac\"\nprint 2\n"));
}

void EditorFormTest::failedOpenKeepsEverything()
{
    const QString file = path(QStringLiteral("a.zv"));
    writeFile(file, "print 1\n");
    dialogs_->expectOpenDialog(file);
    form_->Open1->trigger();
    // The key goes in at the start of the text, which gives the "xprint 1" checked at the end.
    QTest::keyClicks(form_->CodeEditor, QStringLiteral("x"));

    const QString missing = path(QStringLiteral("gone.zv"));
    // The order is choice, question, error: the load is tried after the user has given up the
    // changes. Even then the old text, name and modified state must stay.
    dialogs_->expectOpenDialog(missing);
    dialogs_->expectAskToSave(SaveAnswer::No);
    dialogs_->expectError();
    form_->Open1->trigger();

    QCOMPARE(dialogs_->errorsShown.size(), 1);
    const QString error = dialogs_->errorsShown.first();
    // The message has to carry both the path and the reason given by the system.
    QVERIFY2(error.contains(missing) && error.contains(QStringLiteral("No such file")),
             qPrintable(error));
    QCOMPARE(form_->fileName(), file);
    QVERIFY(form_->isModified());
    QCOMPARE(form_->CodeEditor->text(), QStringLiteral("xprint 1\n"));
}

void EditorFormTest::fileGivenAtStartIsOpened()
{
    const QString file = path(QStringLiteral("start.zv"));
    writeFile(file, "print 2\n");
    // The relative name is resolved against the current directory, which belongs to the whole
    // process. It is put back before the first check, because a failing check returns at once and
    // later tests would run in the wrong directory.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir_->path());
    const bool opened = form_->openFile(QStringLiteral("start.zv"));
    QDir::setCurrent(previous);
    QVERIFY(opened);
    // The window keeps the absolute path, so a later change of directory does not move the file it
    // saves to.
    QCOMPARE(form_->fileName(), QFileInfo(file).absoluteFilePath());
    QVERIFY(!form_->isModified());
    QCOMPARE(form_->CodeEditor->text(), QStringLiteral("print 2\n"));

    dialogs_->expectError();
    QVERIFY(!form_->openFile(path(QStringLiteral("missing.zv"))));
    QCOMPARE(dialogs_->errorsShown.size(), 1);
    // A failed open leaves the name of the earlier file.
    QCOMPARE(form_->fileName(), QFileInfo(file).absoluteFilePath());
}

void EditorFormTest::saveWithoutFileCancelled()
{
    QTest::keyClicks(form_->CodeEditor, QStringLiteral("print 1"));
    dialogs_->expectSaveDialog(QString());
    form_->Save1->trigger();
    QVERIFY(form_->isModified());
    QCOMPARE(form_->fileName(), QString());
    // A cancelled Save dialog must not leave even an empty file.
    QVERIFY(filesInDirectory().isEmpty());
}

void EditorFormTest::saveWritesTheWholeFileWithoutBackup()
{
    const QString file = path(QStringLiteral("p.zv"));
    form_->CodeEditor->setText(QStringLiteral("print 1\nprint 2"));
    dialogs_->expectSaveDialog(file);
    form_->Saveas1->trigger();
    QCOMPARE(form_->fileName(), file);
    QVERIFY(!form_->isModified());
    // The text ended without a line break and the file gets one.
    QCOMPARE(readFile(file), QByteArray("print 1\nprint 2\n"));

    // Save with a file name asks nothing and overwrites it in place.
    form_->CodeEditor->setText(QStringLiteral("print 3\n"));
    // Setting the text after a save makes it modified again, so the next check shows that Save
    // itself cleared the state.
    QVERIFY(form_->isModified());
    form_->Save1->trigger();
    QVERIFY(!form_->isModified());
    QCOMPARE(readFile(file), QByteArray("print 3\n"));
    // Exactly one file in the directory means that neither a backup nor a temporary file was left.
    QCOMPARE(filesInDirectory(), QStringList{QStringLiteral("p.zv")});
    QCOMPARE(form_->windowTitle(), QStringLiteral("Zorvic complier"));
}

void EditorFormTest::failedSaveLeavesTheOldFile()
{
    const QString file = path(QStringLiteral("p.zv"));
    writeFile(file, "print 0\n");
    dialogs_->expectOpenDialog(file);
    form_->Open1->trigger();
    // 4000 characters are far more than the limit of 100 bytes set below.
    form_->CodeEditor->setText(QString(4000, QLatin1Char('x')));

    // A file size limit makes the write fail part-way, also for root.
    std::signal(SIGXFSZ, SIG_IGN);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error that the save can report. The old limit is kept so that
    // it can be restored.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowering the soft limit alone lets the process raise it again without special rights.
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs_->expectError();
    form_->Save1->trigger();
    // Restored before any check, since a failing one returns at once and the small limit would
    // then break writes in later tests.
    setrlimit(RLIMIT_FSIZE, &old);

    QCOMPARE(dialogs_->errorsShown.size(), 1);
    QVERIFY2(dialogs_->errorsShown.first().contains(file),
             qPrintable(dialogs_->errorsShown.first()));
    // The old content must survive whole, and the next check shows that no half-written file stays
    // beside it.
    QCOMPARE(readFile(file), QByteArray("print 0\n"));
    QCOMPARE(filesInDirectory(), QStringList{QStringLiteral("p.zv")});
    // The text is still not on disk, so it must go on counting as modified.
    QVERIFY(form_->isModified());
}

void EditorFormTest::statusBarShowsCaretAfterKeyOrClick()
{
    ZorvicIde::CodeEditControl *editor = form_->CodeEditor;
    // Twelve lines make the last line number two digits long, which shows how the panel writes it.
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("print %1").arg(i);
    editor->setText(lines.join('\n'));
    QCOMPARE(panelText(), QString()); // nothing but a key or a click writes it

    editor->setCursorPosition(11, 3);
    QTest::keyClick(editor, Qt::Key_Right);
    QCOMPARE(panelText(), QStringLiteral("12: 5"));

    // The caret starts away from the lines that are clicked, so a new panel text must come from
    // the click.
    editor->setCursorPosition(0, 0);
    // Turns a text position into a point in the viewport. 0.3 of a character width lands in the
    // left part of a character, so the caret goes before it and not after it; half a line height
    // lands in the middle of the line. columnsBeyond moves the point past the end of the text.
    auto pointAt = [editor](int line, int index, int columnsBeyond) {
        const long pos = editor->positionFromLineIndex(line, index);
        const long x = editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos);
        const long y = editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos);
        // Scintilla gives widths in whole pixels, so ten characters are measured and divided to
        // keep the fraction.
        const double width =
            editor->SendScintilla(QsciScintilla::SCI_TEXTWIDTH, 0UL, "xxxxxxxxxx") / 10.0;
        const long height = editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL);
        return QPoint(int(x + width * (columnsBeyond + 0.3)), int(y + height / 2));
    };
    // Before the third character of line 2.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(1, 2, 0));
    QCOMPARE(panelText(), QStringLiteral("2: 3"));

    // Past the end of a line the caret stays where it was clicked.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(2, 7, 4));
    QCOMPARE(panelText(), QStringLiteral("3: 12"));
}

QTEST_MAIN(EditorFormTest)
#include "editor_form_test.moc"
