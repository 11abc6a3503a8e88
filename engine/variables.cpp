// Variables (the store's tables of names and elements), function records, calls with an
// argument list, and the text form of values.
#include "messages.h"
#include "parser.h"
#include "planned.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Vesk {

VariableStore::Slot VariableStore::add(std::string_view name, std::size_t h) {
    const Slot s = static_cast<Slot>(cells_.size());
    cells_.emplace_back();
    names_.emplace_back(name);
    insert(h, s);
    return s;
}

void VariableStore::insert(std::size_t h, Slot slot) {
    if ((cells_.size() + 1) * 2 > index_.size()) {
        std::vector<IndexEntry> old = std::move(index_);
        index_.assign(old.empty() ? 64 : old.size() * 2, {});
        const std::size_t mask = index_.size() - 1;
        for (const IndexEntry &e : old) {
            if (e.slot == kNone)
                continue;
            std::size_t at = e.hash & mask;
            while (index_[at].slot != kNone)
                at = (at + 1) & mask;
            index_[at] = e;
        }
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t at = h & mask;
    while (index_[at].slot != kNone)
        at = (at + 1) & mask;
    index_[at] = {h, slot};
}

std::string VariableStore::elementName(std::string_view prefixAndBase, long long re,
                                       long long im) {
    char digits[48];
    char *end = std::to_chars(digits, digits + 20, re).ptr;
    *end++ = 'i';
    end = std::to_chars(end, end + 20, im).ptr;
    std::string name(prefixAndBase);
    name.append(digits, end);
    return name;
}

std::uint32_t VariableStore::family(const std::string &prefixAndBase) {
    auto [it, added] =
        familyIndex_.try_emplace(prefixAndBase, static_cast<std::uint32_t>(families_.size()));
    if (added)
        families_.push_back({prefixAndBase, {}, 0, {}});
    return it->second;
}

// An element met for the first time in its family's table: its slot is the one of
// its name (made if the name was never mentioned: it then reads as undefined).
VariableStore::Slot VariableStore::newElement(std::uint32_t family, long long re, long long im) {
    Slot s = slot(elementName(families_[family].name, re, im));
    enter(families_[family], re, im, s);
    if (im == 0)
        keepByPosition(families_[family], re, s);
    return s;
}

// Positions reach only four times as far as the family has elements, so that one far
// index (a[1000000]) costs no more memory than the hash table.
void VariableStore::keepByPosition(Family &f, long long re, Slot slot) {
    const std::size_t reach = 4 * f.used + 64;
    if (re < 0 || static_cast<unsigned long long>(re) >= reach)
        return;
    const std::size_t at = static_cast<std::size_t>(re);
    if (at >= f.byPosition.size())
        f.byPosition.resize(std::min(reach, std::max(at + 1, 2 * f.byPosition.size())), kNone);
    f.byPosition[at] = slot;
}

void VariableStore::enter(Family &f, long long re, long long im, Slot slot) {
    if ((f.used + 1) * 4 > f.table.size() * 3) {
        std::vector<Family::Entry> old = std::move(f.table);
        f.table.assign(old.empty() ? 16 : old.size() * 2, {});
        f.used = 0;
        for (const Family::Entry &e : old)
            if (e.slot != kNone)
                enter(f, e.re, e.im, e.slot);
    }
    const std::size_t mask = f.table.size() - 1;
    std::size_t at = mix(re, im) & mask;
    while (f.table[at].slot != kNone)
        at = (at + 1) & mask;
    f.table[at] = {re, im, slot};
    ++f.used;
}

Complex Parser::getVariable(const std::string &name) {
    VariableStore::Slot slot = variables.find(name);
    if (slot != VariableStore::kNone && variables.defined(slot))
        return variables.value(slot);
    error({Message::kVariable, name, Message::kIsUndefined});
    return {0, 0};
}

void Parser::setVariable(const std::string &name, Complex value) {
    variables.set(variables.slot(name), value);
}

bool Parser::hasVariable(const std::string &name) const {
    VariableStore::Slot slot = variables.find(name);
    return slot != VariableStore::kNone && variables.defined(slot);
}

void Parser::removeVariable(const std::string &name) {
    VariableStore::Slot slot = variables.find(name);
    if (slot != VariableStore::kNone)
        variables.remove(slot);
}

void Parser::defineFunction(const std::string &name, const std::string &parameter,
                            const ZorvicLine &body) {
    if (parameter.empty() || precedenceOf(parameter) != 0)
        return;
    Function record;
    record.body = body;
    record.parameter = parameter.substr(0, 1);
    functionTable[name] = std::move(record);
}

void Parser::defineFunctionText(const std::string &name, const std::string &parameter,
                                const std::string &text) {
    defineFunction(name, parameter, tokenize(text));
}

// Out of line for the plain evaluation and the uncommon paths; the rules are
// planned.h's callExpression and bindAndEvaluate.
Complex Parser::callExpressionFunction(const Function &function, Complex argument) {
    return callExpression(function, argument);
}

Complex Parser::evaluateBound(const Function &function, Bindings slots, BoundValues values) {
    return bindAndEvaluate(function, slots, values);
}

Complex Parser::callWithList(const std::string &name, const std::vector<Token> &elements) {
    auto it = functionTable.find(name);
    if (it == functionTable.end()) {
        error({Message::kFunction, name, Message::kIsUndefined});
        return {0, 0};
    }
    const Function &f = it->second;
    if (f.type != NumericBuiltin && f.type != TokenBuiltin) {
        error({Message::kFunction, name, " cannot take multiple parameters.\n"});
        return {0, 0};
    }
    if (elements.size() < f.minParams || elements.size() > f.maxParams) {
        error({Message::kFunction, name, " must take ", std::to_string(f.minParams), " to ",
               std::to_string(f.maxParams), " parameters.\n"});
        return {0, 0};
    }
    bool ok = true;
    Complex result;
    if (f.type == NumericBuiltin) {
        NumericEntry entry = f.numericEntry;
        std::vector<Complex> values;
        values.reserve(elements.size());
        for (const Token &e : elements) {
            if (e.kind == Number || e.kind == Variable) {
                values.push_back(numericValue(e));
            } else {
                error("Error: Erroneous argument to function " + name + "\n");
                values.push_back({0, 0});
            }
        }
        result = entry(std::move(values), ok, *this);
    } else {
        TokenEntry entry = f.tokenEntry;
        result = entry(elements, ok, *this);
    }
    if (!ok) {
        error({Message::kFunction, name, Message::kIsUndefined});
        return {0, 0};
    }
    return result;
}

namespace {
// One part in the %g form of the standard stream, with fixed texts for NaN and
// infinities (the C library would print "-nan" for some NaNs).
std::string numberText(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
} // namespace

std::string Parser::valueText(Complex z) {
    double a = z.real(), b = z.imag();
    bool imaginaryNaN = std::isnan(b);
    std::string text;
    if (a != 0) {
        text += numberText(a);
        // A NaN imaginary part is neither positive nor negative; it still needs a sign.
        if (b > 0 || imaginaryNaN)
            text += "+";
    }
    if (b < 0)
        text += "-";
    if (b != 0) {
        if (std::fabs(b) != 1)
            text += numberText(std::fabs(b));
        text += "i";
    }
    if (a == 0 && b == 0)
        text += "0";
    return text;
}

} // namespace Vesk
