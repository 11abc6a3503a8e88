// The language guide's examples, run so that the guide cannot go stale.
//
// Markup in docs/language.md: a ```zorvic block is a program. The blocks after it, up
// to the next program, belong to it: ```output holds what it prints (required),
// ```errors the error text the console shows under its error header (when absent,
// the program must report no error), ```input the lines typed for its `input`
// statements. A ```zorvic-editor block is a program as the editor's in-process run
// (F5) runs it: the earlier revision, with no input, and what `input` flushes lost. A block's text ends with a line feed, so an error text that ends
// without one is compared with a line feed added. A ```zorvic-session block is a
// transcript of the interactive console: lines that start with the prompt (or the
// continuation prompt, which they must then get) are typed, the others are what the
// console shows, output and errors in order.
#include "interactive.h"
#include "run_program.h"

#include "console_compiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kGuide = std::string(ZORVIC_SOURCE_DIR) + "/docs/language.md";
const std::string kPrompt = "zorvic> ";

struct Example {
    int line = 0; // where the program's block starts in the guide
    std::string program, typed, output, errors;
    bool hasOutput = false, hasErrors = false;
    bool inEditor = false; // run as the editor's F5 runs it
};

struct Session {
    int line = 0;
    std::string transcript;
};

// gtest shows a failing case by where it is in the guide.
void PrintTo(const Example &example, std::ostream *os) {
    *os << "docs/language.md:" << example.line;
}
void PrintTo(const Session &session, std::ostream *os) {
    *os << "docs/language.md:" << session.line;
}

struct Guide {
    std::vector<Example> examples;
    std::vector<Session> sessions;
    std::vector<std::string> problems; // markup the parser could not place
};

Guide readGuide() {
    Guide guide;
    std::ifstream file(kGuide);
    if (!file) {
        guide.problems.push_back("cannot open " + kGuide);
        return guide;
    }
    std::string line, kind, text;
    int number = 0, start = 0;
    bool inBlock = false;
    Example *current = nullptr;
    while (std::getline(file, line)) {
        ++number;
        if (!inBlock) {
            if (line.rfind("```", 0) == 0) {
                inBlock = true;
                kind = line.substr(3);
                text.clear();
                start = number;
            }
            continue;
        }
        if (line != "```") {
            text += line + "\n";
            continue;
        }
        inBlock = false;
        std::string where = "block at line " + std::to_string(start);
        if (kind == "zorvic" || kind == "zorvic-editor") {
            guide.examples.push_back({});
            current = &guide.examples.back();
            current->line = start;
            current->program = text;
            current->inEditor = kind == "zorvic-editor";
        } else if (kind == "zorvic-session") {
            guide.sessions.push_back({start, text});
            current = nullptr;
        } else if (kind == "output" || kind == "errors" || kind == "input") {
            if (!current) {
                guide.problems.push_back(where + ": " + kind + " without a program");
                continue;
            }
            bool isOutput = kind == "output", isErrors = kind == "errors";
            std::string &field = isOutput   ? current->output
                                 : isErrors ? current->errors
                                            : current->typed;
            if (!field.empty() || (isOutput && current->hasOutput))
                guide.problems.push_back(where + ": a second " + kind + " block");
            field = text;
            current->hasOutput |= isOutput;
            current->hasErrors |= isErrors;
        }
    }
    if (inBlock)
        guide.problems.push_back("block at line " + std::to_string(start) + " is not closed");
    for (const Example &example : guide.examples)
        if (!example.hasOutput)
            guide.problems.push_back("program at line " + std::to_string(example.line) +
                                     " has no output block");
    return guide;
}

const Guide &guide() {
    static const Guide parsed = readGuide();
    return parsed;
}

std::string withFinalLineFeed(std::string text) {
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

TEST(LanguageGuide, MarkupIsComplete) {
    for (const std::string &problem : guide().problems)
        ADD_FAILURE() << problem;
    EXPECT_FALSE(guide().examples.empty()) << "no ```zorvic block in " << kGuide;
    EXPECT_FALSE(guide().sessions.empty()) << "no ```zorvic-session block in " << kGuide;
}

class GuideExample : public ::testing::TestWithParam<Example> {};

TEST_P(GuideExample, PrintsWhatTheGuideShows) {
    const Example &example = GetParam();
    // The guide's %include "complex.zv" finds the prelude of this source tree.
    setenv("ZORVIC_PATH", ZORVIC_SOURCE_DIR "/data", 1);
    ZorvicTest::RunResult result =
        example.inEditor
            ? ZorvicTest::runProgram(example.program, Vesk::Revision::Earlier, example.typed)
            : ZorvicTest::runConsoleProgram(example.program, Vesk::Revision::Current,
                                            example.typed);
    SCOPED_TRACE("docs/language.md:" + std::to_string(example.line) + "\n" + example.program);
    EXPECT_EQ(result.output, example.output);
    EXPECT_EQ(withFinalLineFeed(result.errors), example.errors);
    EXPECT_EQ(result.hasErrors, example.hasErrors);
}

std::string exampleName(const ::testing::TestParamInfo<Example> &info) {
    return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideExample, ::testing::ValuesIn(guide().examples),
                         exampleName);

class TypedLines : public LineSource {
public:
    explicit TypedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    std::optional<std::string> nextLine() override {
        if (next_ == lines_.size())
            return std::nullopt;
        prompts.push_back(prompt_);
        return lines_[next_++];
    }
    void setPrompt(const char *prompt) override { prompt_ = prompt; }

    std::vector<std::string> prompts; // the one in force for each line read

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string prompt_;
};

class GuideSession : public ::testing::TestWithParam<Session> {};

TEST_P(GuideSession, ConsoleShowsTheTranscript) {
    const Session &session = GetParam();
    std::vector<std::string> typed, prompts;
    std::string shown;
    std::istringstream transcript(session.transcript);
    for (std::string line; std::getline(transcript, line);) {
        bool more = line.rfind(kContinuationPrompt, 0) == 0;
        if (line.rfind(kPrompt, 0) == 0 || more) {
            prompts.push_back(more ? kContinuationPrompt : kPrompt);
            typed.push_back(line.substr(prompts.back().size()));
        } else {
            shown += line + "\n";
        }
    }
    Vesk::ConsoleCompiler engine;
    TypedLines lines(typed);
    std::ostringstream screen;
    runSession(engine, lines, screen, screen, false);
    SCOPED_TRACE("docs/language.md:" + std::to_string(session.line));
    EXPECT_EQ(screen.str(), shown);
    EXPECT_EQ(lines.prompts, prompts);
}

std::string sessionName(const ::testing::TestParamInfo<Session> &info) {
    return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideSession, ::testing::ValuesIn(guide().sessions),
                         sessionName);

} // namespace
