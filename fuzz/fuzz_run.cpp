// Fuzz target: a whole run of arbitrary program text under both revisions, with a
// small work budget; the planned and the plain evaluation must agree.
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 4096)
        return 0;
    ZorvicFuzz::runBothWays(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
