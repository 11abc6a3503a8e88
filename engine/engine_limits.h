// Every hard limit of the engine in one place.
#pragma once

#include <cstddef>

namespace Vesk {

// Nested evaluations (bracket groups, index groups, function and operator bodies).
// Each level costs a few stack frames; 1000 stays well inside an 8 MiB stack even
// under AddressSanitizer.
constexpr int kMaxNesting = 1000;

// Nested %include directives; stops a file that includes itself.
constexpr int kMaxIncludeDepth = 64;

// Included files per load: files that include each other more than once would
// otherwise multiply the work at every level of nesting.
constexpr int kMaxIncludes = 1000;

// Program text that one load reads, the main program and every included file counted
// together; a host may set a lower bound. Stops endless inputs such as /dev/zero.
constexpr std::size_t kMaxProgramBytes = std::size_t{256} << 20;

// A call statement fails once this many calls are pending.
constexpr std::size_t kMaxPendingCalls = 1000000;

// Arguments accepted by sum and prod.
constexpr unsigned kMaxListArguments = 100000;

// The factorial table holds 0! to (kFactorialTableSize - 1)!.
constexpr int kFactorialTableSize = 100;

} // namespace Vesk
