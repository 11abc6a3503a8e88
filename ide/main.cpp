// ZorvicGUI: the editor window for Zorvic programs, and the output window its
// in-process run fills.
#include "editor.h"
#include "output.h"
#include "services.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZorvicGUI"));

    ZorvicIde::QtUserDialogs dialogs;
    ZorvicIde::QtProcessStarter processes;
    TEditorForm editor(dialogs, processes);
    TOutputForm output(&editor);
    editor.setOutputForm(&output);
    editor.show();
    // ZorvicGUI FILE opens FILE at start, as Open would.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        editor.openFile(arguments.at(1));
    return app.exec();
}
