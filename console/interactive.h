// The interactive console: runs each entered line at once through the facade.
#pragma once

#include "token.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace Vesk {
class ZorvicCompiler;
}

// Where the entered lines come from.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line without its line feed, or nothing at the end of input.
    virtual std::optional<std::string> nextLine() = 0;
};

// Runs lines from `source` on `engine` until the input ends or the program ends
// (`exit`, or `return` without a pending call). The value of an expression line goes
// to `out` in its value text; what a line prints goes to `out`, followed by a line
// feed when it did not end with one; errors go to `err`, in red when `colour` is on.
// Returns true when the program ended or a line was stopped (Ctrl+C), false when the
// input ended.
bool runSession(Vesk::ZorvicCompiler &engine, LineSource &source, std::ostream &out,
                std::ostream &err, bool colour);

// ConsoleZorvic --interactive: a session on the console engine over standard input.
// On a terminal the lines are read with line editing and a history kept in
// ~/.zorvic_history, and Ctrl+C drops the line being typed; otherwise they are read
// plainly and no prompt is shown. Ctrl+C while a line runs stops it and ends the
// session. Returns the exit status: 0.
int runInteractive(Vesk::Revision revision, bool colour);

// Whether this build has line editing.
bool hasLineEditing();
