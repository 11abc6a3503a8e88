// The interactive console: runs each entered line at once through the facade.
#pragma once

#include "token.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Vesk {
class ZorvicCompiler;
}

// What a terminal shows before a line: the prompt, and while a `begin` block or a
// `repeat` entered is still open (no `end` or `until` yet), the continuation prompt.
inline constexpr char kPrompt[] = "zorvic> ";
inline constexpr char kContinuationPrompt[] = "......  ";

// Where the entered lines come from.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line without its line feed, or nothing at the end of input.
    virtual std::optional<std::string> nextLine() = 0;
    // The prompt for the lines that follow; a source that shows none ignores it.
    virtual void setPrompt(const char *) {}
};

struct SessionResult {
    bool ended = false;  // `exit`, `return` without a pending call, or :quit (not the end
                         // of input)
    bool errors = false; // some line reported an error
};

// Runs lines from `source` on `engine` until the input ends or the program ends
// (`exit`, or `return` without a pending call). The value of an expression line goes
// to `out` in its value text; what a line prints goes to `out`, followed by a line
// feed when it did not end with one; errors go to `err`, in red when `colour` is on,
// followed by a hint when a two-letter name read as a product is the likely cause.
// A line whose first character (after blanks) is ":" is for the console, never for
// the engine: ":help" writes helpText to `out`, ":quit" ends the session, anything
// else is reported as an error.
SessionResult runSession(Vesk::ZorvicCompiler &engine, LineSource &source, std::ostream &out,
                         std::ostream &err, bool colour);

// The summary :help shows, within 23 lines of 80 columns (a screen with the prompt):
// the statements, the operator groups from the tightest, the built-ins and predefined
// names of `revision`, and the console's own keys and commands.
std::string helpText(Vesk::Revision revision);

// ConsoleZorvic --interactive: a session on the console engine over standard input.
// On a terminal the lines are read with line editing and a history kept in
// ~/.zorvic_history, and Ctrl+C drops the line being typed; otherwise they are read
// plainly and no prompt is shown. Ctrl+C while a line runs stops that line and the
// session goes on. Returns the exit status: 0 for lines typed at a terminal (the
// person typing saw the errors); lines from a pipe or a file give 1 when any of them
// reported an error, as a program run from a file does.
int runInteractive(Vesk::Revision revision, bool colour);

// Whether this build has line editing, and with it Tab completion of keywords,
// built-ins and the names defined so far.
bool hasLineEditing();
bool hasTabCompletion();

// The history file: plain lines, one entry a line, the oldest first. Only a regular
// file (or a link to one) is read or written, never a FIFO or a device.
constexpr std::size_t kHistoryEntries = 1000;
constexpr std::size_t kHistoryBytes = 1 << 20; // read from the end of the file at most

// The last `limit` entries of the file at `path`, blank lines left out; nothing when
// it is absent or not a regular file. A file in libedit's own format (a first line
// "_HiStOrY_V2_", escaped characters) is read too.
std::vector<std::string> loadHistory(const std::string &path,
                                     std::size_t limit = kHistoryEntries);

// Appends `entries` to the file at `path` (made when absent), so that what other
// sessions wrote meanwhile stays, then trims it to its last `limit` entries by
// writing a new file beside it and renaming it into place. Returns false when the
// file is not a regular file or cannot be written.
bool saveHistory(const std::string &path, const std::vector<std::string> &entries,
                 std::size_t limit = kHistoryEntries);
