// Fuzz target: %include chains. The input is cut at each "\n=====\n" into a main
// program and files named a, b and c in a temporary folder, which may include each
// other (and themselves) in any way.
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

static fs::path folder;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    folder = fs::temp_directory_path() / ("zorvic-fuzz-" + std::to_string(getpid()));
    fs::create_directories(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Include names are taken relative to the current folder.
    fs::current_path(folder);
    if (size > 4096)
        return 0;
    std::string text(reinterpret_cast<const char *>(data), size);
    const std::string separator = "\n=====\n";
    std::string parts[4];
    std::size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        std::size_t end = k < 3 ? text.find(separator, start) : std::string::npos;
        parts[k] = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) {
            start = text.size();
        } else {
            start = end + separator.size();
        }
    }
    const char *names[] = {"a", "b", "c"};
    for (int k = 0; k < 3; ++k)
        std::ofstream(folder / names[k], std::ios::binary | std::ios::trunc) << parts[k + 1];
    ZorvicFuzz::runBothWays(parts[0]);
    return 0;
}
