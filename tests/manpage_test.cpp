// The manual pages say what the program says: the page of ConsoleZorvic names every
// option `ConsoleZorvic --help` lists and every name the help writes in capitals (the
// operands and the environment), and both pages carry the version of the programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string consoleOutput(const std::string &argument) {
    std::string text;
    if (FILE *pipe = popen((CONSOLE_ZORVIC " " + argument).c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// The page as a reader sees its words: escaped hyphens become hyphens and font
// changes disappear.
std::string manPageText(const std::string &path) {
    std::ifstream file(path);
    std::stringstream raw;
    raw << file.rdbuf();
    std::string text = raw.str();
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\&)"), "");
    return text;
}

// "  -i, --interactive  text" and "  --color=WHEN  text" give -i, --interactive and
// --color=; the lone "-" is an operand and is left to the capital names.
std::set<std::string> helpOptions(const std::string &help) {
    std::set<std::string> options;
    std::regex optionLine(R"(^  (-[^ ].*?)(  |$))");
    std::regex option(R"(--?[a-z][a-z-]*=?)");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch head;
        if (!std::regex_search(line, head, optionLine))
            continue;
        std::string names = head[1];
        for (std::sregex_iterator it(names.begin(), names.end(), option), end; it != end; ++it)
            options.insert(it->str());
    }
    return options;
}

std::set<std::string> capitalNames(const std::string &help) {
    std::set<std::string> names;
    std::regex capital(R"(\b[A-Z][A-Z_]{2,}\b)");
    for (std::sregex_iterator it(help.begin(), help.end(), capital), end; it != end; ++it)
        names.insert(it->str());
    return names;
}

TEST(ManualPage, NamesEveryOptionOfTheHelp) {
    std::string help = consoleOutput("--help");
    ASSERT_NE(help.find("Usage: ConsoleZorvic"), std::string::npos) << help;
    std::string page = manPageText(std::string(ZORVIC_SOURCE_DIR) + "/docs/man/ConsoleZorvic.1");
    ASSERT_NE(page.find(".TH CONSOLEZORVIC 1"), std::string::npos);

    std::set<std::string> options = helpOptions(help);
    for (const char *known : {"--help", "--version", "--no-wait", "--color="})
        EXPECT_EQ(options.count(known), 1u) << "the help parser missed " << known << "\n" << help;
    for (const std::string &option : options)
        EXPECT_NE(page.find(option), std::string::npos) << "the manual page lacks " << option;
    for (const std::string &name : capitalNames(help))
        EXPECT_NE(page.find(name), std::string::npos) << "the manual page lacks " << name;
}

TEST(ManualPage, CarriesTheProgramVersion) {
    std::smatch version;
    std::string text = consoleOutput("--version");
    ASSERT_TRUE(std::regex_search(text, version, std::regex(R"(^ConsoleZorvic (\S+)\n)")))
        << text;
    for (const char *page : {"ConsoleZorvic.1", "ZorvicGUI.1"}) {
        std::string path = std::string(ZORVIC_SOURCE_DIR) + "/docs/man/" + page;
        std::ifstream file(path);
        std::string title;
        std::getline(file, title);
        EXPECT_NE(title.find("\"Zorvic " + version[1].str() + "\""), std::string::npos)
            << page << ": " << title;
    }
}

} // namespace
