// A program file's lines, found in its buffer: the lines std::getline gives, the
// bytes counted off the bound as the loader counts them.
#include "programfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Vesk::ProgramFile;
using LineRead = ProgramFile::LineRead;

class ProgramFileLines : public ::testing::Test {
protected:
    // The test's name is part of the file name, so the tests of this fixture don't overwrite each
    // other's file when they run at the same time.
    void SetUp() override {
        path_ = fs::temp_directory_path() /
                ("zorvic-programfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        // With an error code passed in, remove reports a failure there instead of throwing out of
        // the teardown.
        std::error_code ec;
        fs::remove(path_, ec);
    }
    std::string write(const std::string &content) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a reader opens it. Binary mode keeps "\r\n" as two bytes on every
        // platform, so the byte counts hold.
        std::ofstream(path_, std::ios::binary) << content;
        return path_.string();
    }
    fs::path path_;
};

// The reference result: "a\nb\n" and "a\nb" both give two lines, "\n\n" gives two empty ones, and
// a carriage return stays in its line.
std::vector<std::string> getlineLines(const std::string &content) {
    std::istringstream stream(content);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ProgramFileLines, AreTheLinesGetlineGives) {
    const std::string longLine(200000, 'x'); // over three buffers' worth
    // The explicit length 5 keeps the bytes after the NUL, which would otherwise end the literal.
    const std::vector<std::string> contents = {
        "",
        "a\nb\n",
        "a\nb",
        "\n\n",
        "x\r\ny\r\n",
        std::string("a\0b\nc", 5),
        longLine + "\nz",
        "p\n" + longLine,
    };
    for (const std::string &content : contents) {
        ProgramFile file(write(content));
        ASSERT_TRUE(file.isOpen());
        std::vector<std::string> lines;
        // Exactly the file's size: one byte counted too many would end in OverBound, one too few
        // would leave a rest.
        std::size_t budget = content.size();
        std::string line;
        LineRead read;
        while ((read = file.readLine(line, budget)) == LineRead::Line)
            lines.push_back(line);
        EXPECT_EQ(read, LineRead::End);
        EXPECT_EQ(lines, getlineLines(content)) << content.substr(0, 20);
        EXPECT_EQ(budget, 0u); // every byte counted, line feeds too
        EXPECT_FALSE(file.bad());
    }
}

TEST_F(ProgramFileLines, ALineBeyondTheBoundIsAbandoned) {
    // The budget is taken by value, so each call starts afresh and readLine lowers only this copy.
    auto readAll = [&](std::size_t budget) {
        ProgramFile file(write("ab\ncd\n"));
        std::vector<std::string> lines;
        std::string line;
        LineRead read;
        while ((read = file.readLine(line, budget)) == LineRead::Line)
            lines.push_back(line);
        return std::make_pair(lines, read);
    };
    using Result = std::pair<std::vector<std::string>, LineRead>;
    EXPECT_EQ(readAll(6), (Result{{"ab", "cd"}, LineRead::End}));
    // "ab\n" takes 3 of the 5 bytes, and the 2 left cannot cover the next line with its line feed.
    EXPECT_EQ(readAll(5), (Result{{"ab"}, LineRead::OverBound})); // "cd\n" is 3 bytes
    EXPECT_EQ(readAll(2), (Result{{}, LineRead::OverBound}));

    // An endless line costs no more than the bound.
    ProgramFile file(write(std::string(1 << 20, 'x')));
    std::size_t budget = 1000;
    std::string line;
    EXPECT_EQ(file.readLine(line, budget), LineRead::OverBound);
    EXPECT_LE(line.size(), 1000u);
}

} // namespace
