// zorvic_ide_screenshot PROGRAM OUTPUT.png: opens PROGRAM in the editor window,
// runs it with F5 and saves a picture of the screen part that holds the editor
// and the output window. For the documentation (take.sh beside this file runs
// it on a virtual X server).
// The program's folder becomes the start directory, so its %include files and
// compiler.dat are found and written there.
#include "codeeditor.h"
#include "editor.h"
#include "output.h"
#include "services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

// Where the screen is not its black background, plus a margin. Window frames
// are included, whatever the window manager tells Qt about them.
static QRect windowsArea(const QImage &screen)
{
    const QRgb background = screen.pixel(0, 0);
    QRect area;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area.adjusted(-8, -8, 8, 8).intersected(screen.rect());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: zorvic_ide_screenshot PROGRAM OUTPUT.png\n");
        return 2;
    }
    const QFileInfo program(args[1]);
    const QString picture = QFileInfo(args[2]).absoluteFilePath();
    QDir::setCurrent(program.absolutePath());

    ZorvicIde::QtUserDialogs dialogs;
    ZorvicIde::QtProcessStarter processes;
    TEditorForm editor(dialogs, processes);
    TOutputForm output(&editor);
    editor.setOutputForm(&output);
    QString error;
    if (!editor.CodeEditor->loadFromFile(program.absoluteFilePath(), &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program.filePath()), qPrintable(error));
        return 1;
    }
    editor.show();

    int status = 1;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!output.isVisible())
            return;
        poll.stop();
        // Give both windows time to paint before the picture is taken.
        QTimer::singleShot(500, [&] {
            const QImage screen =
                QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QRect area = windowsArea(screen);
            status = screen.copy(area).save(picture) ? 0 : 1;
            output.Button1Click();
        });
    });
    QTimer::singleShot(500, [&] {
        // Key presses in the editor, as a user's, fill the caret position panel.
        editor.CodeEditor->setFocus();
        for (int i = 0; i < 2; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(editor.CodeEditor, &down);
        }
        // Beside the editor, so that neither window hides the other in the picture.
        output.move(editor.frameGeometry().right() + 16, editor.frameGeometry().top());
        poll.start();
        editor.Compileandrun1->trigger();
        // exit(), not quit(): quit() would close the windows and ask to save.
        QCoreApplication::exit(0);
    });
    app.exec();
    return status;
}
