// ConsoleCompiler: the engine as the console runner uses it, with its own statement.
#pragma once

#include "compiler.h"

namespace Vesk {

class ConsoleCompiler : public ZorvicCompiler {
public:
    explicit ConsoleCompiler(Revision revision = Revision::Current);

protected:
    bool handleStatement(const ZorvicFile &lines, const ZorvicLine &tokens) override;
};

} // namespace Vesk
