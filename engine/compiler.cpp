// ZorvicCompiler: the facade; keyword registration, error reports and the run.
#include "compiler.h"
#include "planned.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace Vesk {

// lexer.cpp: the two-letter names it cuts into products.
std::vector<std::string> productNamesOf(const Parser &parser, const std::string &line);

namespace {
// Registered as functions so that they lex as FunctionName, in this order.
constexpr const char *kKeywords[] = {
    "if",        "print",    "begin",    "end",    "goto", "label", "repeat", "until",
    "procedure", "operator", "function", "return", "exit", "call",  "input",
};
} // namespace

// The parser is built from revision_, so revision_ has to be set before initialise runs.
ZorvicCompiler::ZorvicCompiler(Revision revision)
    : revision_(revision), consoleIn_(&std::cin), consoleOut_(&std::cout) {
    initialise();
}

ZorvicCompiler::~ZorvicCompiler() = default;

// The new parser must exist before the keywords and precedences are entered, since they are stored
// in it. Until a line sets currentLine, a report made through reportError begins with "Line -1: ".
void ZorvicCompiler::initialise() {
    output.clear();
    errorFlag = false;
    errors.clear();
    parser = std::make_unique<Parser>(revision_);
    for (const char *word : kKeywords)
        registerKeyword(word);
    parser->setPrecedence("//", 1);
    parser->setPrecedence("%", 1);
    parser->defineFunctionText("include", "x", "include?");
    currentLine = -1;
}

// The body is only the word with a question mark, such as "print?" for print; what matters is the
// functionTable entry, which also makes knownNames list the word.
void ZorvicCompiler::registerKeyword(const std::string &word) {
    keywords.push_back(word);
    parser->defineFunctionText(word, "x", word + "?");
}

// Only the pointers are kept, so both streams must outlive their use by this object.
void ZorvicCompiler::setConsole(std::istream *in, std::ostream *out) {
    consoleIn_ = in;
    consoleOut_ = out;
}

void ZorvicCompiler::reportError(const std::string &message) {
    errorFlag = true;
    errors += "Line " + std::to_string(currentLine) + ": " + message;
}

// Everything pending goes under a single line prefix. Both the flag and the text are then cleared,
// or the next takeParserErrors would report the same messages again.
void ZorvicCompiler::moveParserErrors() {
    reportError(parser->pendingErrors);
    parser->errorPending = false;
    parser->pendingErrors.clear();
}

std::vector<Complex> ZorvicCompiler::evaluateAt(const std::string &expression,
                                                const std::vector<Complex> &points) {
    const ZorvicLine tokens = parser->tokenize(expression);
    // Declared outside the loop so that one plan serves all the points; only the value in the slot
    // of z changes between them.
    PlanSlot plan;
    const VariableStore::Slot z = parser->variables.slot("z");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Complex> values;
    values.reserve(points.size());
    for (Complex point : points) {
        parser->variables.set(z, point);
        Complex value = tokens.empty() ? Complex(nan, nan) : parser->evaluatePlanned(tokens, plan);
        // Clearing the error inside the loop keeps one bad point from spoiling the next: if the
        // second of three points fails, the result is value, NaN, value. The result always has one
        // entry for each point, in the same order.
        if (parser->errorPending) {
            parser->errorPending = false;
            parser->pendingErrors.clear();
            value = Complex(nan, nan);
        }
        values.push_back(value);
    }
    return values;
}

std::vector<std::string> ZorvicCompiler::knownNames() const {
    // A name is one a line can hold when no character of it lexes as an operator;
    // that leaves out user operators and the variables behind elements ("+a1i0").
    auto typeable = [this](const std::string &name) {
        // A name with a leading digit or dot is left out, as it would start like a number.
        if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '.')
            return false;
        // Precedence 0 means the character is no operator. Each character is tested alone, so
        // "a+b" is dropped because of its "+".
        for (char c : name)
            if (c == ' ' || c == '"' || parser->precedenceOf(std::string_view(&c, 1)) != 0)
                return false;
        return true;
    };
    std::vector<std::string> names;
    for (const auto &[name, function] : parser->functionTable)
        if (name != "include" && typeable(name)) // `include` is reached as %include only
            names.push_back(name);
    const VariableStore &variables = parser->variables;
    // A slot can exist without holding a value, so defined is asked before the name is taken.
    for (VariableStore::Slot s = 0; s < variables.size(); ++s)
        if (variables.defined(s) && typeable(variables.name(s)))
            names.push_back(variables.name(s));
    std::sort(names.begin(), names.end());
    // unique drops only neighbouring duplicates, so the sort must come first; a name that is both
    // a function and a variable is then listed once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> ZorvicCompiler::productNames(const std::string &line) const {
    return productNamesOf(*parser, line);
}

// The base class carries out no statement of its own, so it returns false for every line; a host
// overrides this to add statements.
bool ZorvicCompiler::handleStatement(const ZorvicFile &, const ZorvicLine &) { return false; }

} // namespace Vesk
