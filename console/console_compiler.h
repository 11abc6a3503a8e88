// ConsoleCompiler: the engine as the console runner uses it, with its own statement.
#pragma once

#include "compiler.h"

#include <string>
#include <vector>

namespace Vesk {

// Where the runner's %include looks for a name not found from the current folder:
// the folders of ZORVIC_PATH (separated by ":"), then Zorvic's installed data folder.
std::vector<std::string> consoleIncludePath();

class ConsoleCompiler : public ZorvicCompiler {
public:
    explicit ConsoleCompiler(Revision revision = Revision::Current);

protected:
    bool handleStatement(const ZorvicFile &lines, const ZorvicLine &tokens) override;
};

} // namespace Vesk
