// ConsoleCompiler: adds the `vesk` credit statement to the engine.
#include "console_compiler.h"

#include <cstdlib>
#include <filesystem>

namespace Vesk {

std::vector<std::string> consoleIncludePath() {
    std::vector<std::string> folders;
    if (const char *list = std::getenv("ZORVIC_PATH")) {
        std::string entries = list;
        for (std::size_t start = 0; start <= entries.size();) {
            std::size_t end = entries.find(':', start);
            if (end == std::string::npos)
                end = entries.size();
            if (end > start)
                folders.push_back(entries.substr(start, end - start));
            start = end + 1;
        }
    }
    // The installed data folder, found from the program's own place, so that an
    // installation under any prefix finds its prelude.
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back((self.parent_path() / ZORVIC_DATA_FROM_BIN).lexically_normal().string());
    return folders;
}

ConsoleCompiler::ConsoleCompiler(Revision revision) : ZorvicCompiler(revision) {
    setIncludePath(consoleIncludePath());
    // The earlier revision has no host hook, so "vesk" stays an ordinary name there.
    if (revision == Revision::Current)
        registerKeyword("vesk");
}

// vesk: writes the credit line; any tokens after it are ignored
bool ConsoleCompiler::handleStatement(const ZorvicFile &lines, const ZorvicLine &tokens) {
    if (ZorvicCompiler::handleStatement(lines, tokens))
        return true;
    if (tokens.front().text != "vesk")
        return false;
    output += "\nZorvic console version, made by Vesk Drunvel\n";
    return true;
}

} // namespace Vesk
