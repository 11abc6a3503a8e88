// Runs every program under tests/programs and examples/ and compares its output and
// errors with the .out and .err files beside it (a missing .err means no errors).
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, just as an empty file does, so callers check
// for existence first where the difference matters.
std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> programFiles() {
    std::vector<fs::path> files;
    for (const char *dir : {"tests/programs", "examples"}) {
        fs::path root = fs::path(ZORVIC_SOURCE_DIR) / dir;
        // Iterating over a missing folder would throw while the tests are still being registered.
        if (!fs::is_directory(root))
            continue;
        for (const auto &entry : fs::recursive_directory_iterator(root))
            if (entry.path().extension() == ".zv")
                files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the order of the tests the same from
    // run to run.
    std::sort(files.begin(), files.end());
    return files;
}

class ProgramFile : public ::testing::TestWithParam<fs::path> {};

TEST_P(ProgramFile, MatchesItsExpectedOutput) {
    const fs::path &program = GetParam();
    fs::path out = program, err = program;
    out.replace_extension(".out");
    err.replace_extension(".err");
    // This must come before the change of folder: a failed assertion returns at once and would
    // skip the line that restores it.
    ASSERT_TRUE(fs::exists(out)) << out;
    // Includes are named relative to the program's own folder.
    fs::path previous = fs::current_path();
    // The current folder belongs to the whole process, so it is put back right after the run,
    // before the results are compared.
    fs::current_path(program.parent_path());
    fs::path typedFile = program;
    typedFile.replace_extension(".in");
    std::string typed = fs::exists(typedFile) ? readFile(typedFile) : "";
    auto result = ZorvicTest::runConsoleProgram(readFile(program), Vesk::Revision::Current, typed);
    fs::current_path(previous);
    EXPECT_EQ(result.output, readFile(out));
    EXPECT_EQ(result.errors, fs::exists(err) ? readFile(err) : "");
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramFile, ::testing::ValuesIn(programFiles()),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "programs/a-b.zv" becomes "programs_a_b". Names must also be
                             // unique: "a_b.zv" in the same folder would clash with it.
                             std::string name = info.param.parent_path().filename().string() +
                                                "_" + info.param.stem().string();
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
