// Evaluator: reduces a token list level by level, from the brackets down to the last level.
#include "complexmath.h"
#include "engine_limits.h"
#include "messages.h"
#include "parser.h"

#include <algorithm>

namespace Vesk {

using namespace std::string_view_literals;

namespace {

Token zero() { return Token::number(Complex(0, 0)); }

} // namespace

// One level of nesting for the life of a plain evaluation, left on every way out.
class NestingGuard {
public:
    explicit NestingGuard(Parser &p) : parser_(p), entered_(p.enterLevel()) {}
    ~NestingGuard() { parser_.leaveLevels(); }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
    bool refused() const { return !entered_; }

private:
    Parser &parser_;
    bool entered_;
};

Parser::Parser(Revision revision) : revision_(revision) {
    // Standard operators, in table order; the list operator exists only in the
    // current revision.
    static const struct {
        const char *symbol;
        int precedence;
    } kOperators[] = {
        {",", 7},   {"=", 8},   {"*=", 8},  {"/=", 8},  {"+=", 8},  {"-=", 8}, {"^=", 8},
        {"<", 9},   {">", 9},   {"==", 9},  {"<=", 9},  {"!=", 9},  {">=", 9}, {"&", 9},
        {"&&", 9},  {"|", 9},   {"||", 9},  {"%", 9},   {"%%", 9},  {"+", 10}, {"-", 10},
        {"*", 11},  {"/", 11},  {"#", 12},  {"_", 12},  {"^", 13},  {"~", 14}, {"\\", 14},
        {"!", 14},  {"(", 16},  {")", 16},  {"[", 16},  {"]", 16},
    };
    for (const auto &entry : kOperators)
        if (revision_ == Revision::Current || entry.symbol[0] != ',')
            setPrecedence(entry.symbol, entry.precedence);
    enterLibrary();
}

// While an evaluation is being abandoned nothing more is reported: the message that
// started it (nesting, budget) or the stop request says what happened.
void Parser::error(const std::string &message) {
    if (unwinding_)
        return;
    pendingErrors += message;
    errorPending = true;
}

std::string Parser::budgetUsedUpMessage() const {
    return "Error: Work budget used up: more than " + std::to_string(iterationBudget_) +
           " calls and built-in steps\n";
}

void Parser::budgetExhausted() {
    if (!budgetUsedUp_)
        error(budgetUsedUpMessage());
    budgetUsedUp_ = true;
    setUnwinding(true);
}

void Parser::error(const char *message) {
    if (unwinding_)
        return;
    pendingErrors += message;
    errorPending = true;
}

void Parser::error(std::initializer_list<std::string_view> parts) {
    if (unwinding_)
        return;
    for (std::string_view part : parts)
        pendingErrors += part;
    errorPending = true;
}

void Parser::cannotEvaluate(const ZorvicLine &list) {
    std::string message = Message::kCannotEvaluate;
    for (const Token &t : list)
        message += tokenText(t) + " ";
    error(message + "\"\n");
}

int Parser::lookUpPrecedence(std::string_view symbol) const {
    auto it = operatorTable.find(symbol);
    return it == operatorTable.end() ? 0 : it->second;
}

// Precedences run from 1 to 16, so a byte holds them.
void Parser::fillPrecedenceTable() const {
    std::fill_n(oneCharPrecedence_, 256, std::int8_t{0});
    for (const auto &[symbol, precedence] : operatorTable)
        if (symbol.size() == 1)
            oneCharPrecedence_[static_cast<unsigned char>(symbol[0])] =
                static_cast<std::int8_t>(precedence);
    precedenceVersion_ = operatorVersion_;
}

int Parser::keepPairPrecedence(std::string_view symbol) const {
    auto c0 = static_cast<unsigned char>(symbol[0]), c1 = static_cast<unsigned char>(symbol[1]);
    int precedence = lookUpPrecedence(symbol);
    pairPrecedence_[(c0 * 31u + c1) & 255] = {operatorVersion_, c0, c1,
                                              static_cast<std::int8_t>(precedence)};
    return precedence;
}

void Parser::setPrecedence(const std::string &symbol, int precedence) {
    operatorTable[symbol] = precedence;
    ++operatorVersion_;
}

Token Parser::evaluate(ZorvicLine list) {
    NestingGuard guard(*this);
    if (guard.refused())
        return zero();
    if (list.empty()) {
        error(Message::kNoTokens);
        return zero();
    }
    // The current revision reduces down to the level of ";", the earlier one
    // stops at the assignments.
    static const std::string kOpen = "(", kSemicolon = ";", kAssign = "=";
    const std::string &lastLevel = revision_ == Revision::Current ? kSemicolon : kAssign;
    ReductionLevels levels;
    for (const Token &t : list)
        levels.add(t.kind, t.kind == Operator ? precedenceOf(t.text) : 0);
    const int top = precedenceOf(kOpen), bottom = precedenceOf(lastLevel);
    for (int h = top; h >= bottom; --h) {
        if (!levels.has(h))
            continue;
        if (h == kApplicationLevel)
            applicationPass(list);
        else
            operatorPass(list, h);
        if (unwinding_)
            return zero();
    }
    if (list.size() == 1)
        return list.front();
    if (list.empty())
        error(Message::kNoResult);
    else
        cannotEvaluate(list);
    return zero();
}

Complex Parser::evaluateNumber(ZorvicLine tokens) {
    Token result = evaluate(std::move(tokens));
    switch (result.kind) {
    case Number:
        return result.value;
    case Variable:
        return getVariable(result.text);
    default:
        break;
    }
    if (revision_ == Revision::Current)
        error(Message::kNotNumeric);
    else if (result.kind == FunctionName)
        error({"Error: ", result.text, " is a function.\n"});
    else if (result.kind == String)
        error(Message::kConversionNotPossible);
    else
        error(Message::kNonNaryOperators);
    return Complex(0, 0);
}

Complex Parser::evaluateText(const std::string &text) { return evaluateNumber(tokenize(text)); }

// Right to left: a function name is applied to the token after it.
void Parser::applicationPass(ZorvicLine &list) {
    for (std::size_t k = list.size() >= 2 ? list.size() - 1 : 0; k-- > 0;) {
        if (list[k].kind != FunctionName)
            continue;
        const Token &argument = list[k + 1];
        Complex value = argument.kind == List ? callWithList(list[k].text, argument.elements)
                                              : applyFunction(list[k], argument);
        list[k] = Token::number(value);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        if (unwinding_)
            return;
    }
}

// Right to left over the tokens of one level. A reduction leaves a token that is
// not acted on at this level, and everything to its right was already passed
// over, so going on from the reduced token is the same as starting again from
// the last token, without going over the list once per reduction.
void Parser::operatorPass(ZorvicLine &list, int level) {
    std::size_t k = list.size();
    while (k-- > 0) {
        const Token &t = list[k];
        if (t.kind != Operator || precedenceOf(t.text) != level)
            continue;
        // The brackets are one character: one comparison tells them.
        const char bracket = t.text.size() == 1 ? t.text[0] : '\0';
        if (bracket == ')' || bracket == ']')
            continue;
        if (bracket == '(')
            reduceBracket(list, k);
        else if (bracket == '[')
            reduceIndex(list, k);
        else if (t.unary)
            reduceUnary(list, k);
        else if (reduceBinary(list, k))
            --k; // the result stands where the left operand was
        if (unwinding_)
            return;
    }
}

// Finds the closer matching the bracket at `at`; returns list.size() when there is none.
static std::size_t matchingClose(const ZorvicLine &list, std::size_t at, const char *open,
                                 const char *close) {
    int depth = 1;
    for (std::size_t j = at + 1; j < list.size(); ++j) {
        if (list[j].isOperator(open))
            ++depth;
        else if (list[j].isOperator(close) && --depth < 1)
            return j;
    }
    return list.size();
}

void Parser::reduceBracket(ZorvicLine &list, std::size_t at) {
    std::size_t close = matchingClose(list, at, "(", ")");
    ZorvicLine inner;
    if (close == list.size()) {
        error(Message::kNoMatchingBracket);
        close = list.size() - 1; // the last token closes, and is part of the group
        if (close > at)
            inner.assign(list.begin() + static_cast<std::ptrdiff_t>(at) + 1, list.end());
    } else {
        inner.assign(list.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                     list.begin() + static_cast<std::ptrdiff_t>(close));
    }
    // The earlier revision turns every group into a number.
    Token result = revision_ == Revision::Current ? evaluate(std::move(inner))
                                                  : Token::number(evaluateNumber(std::move(inner)));
    list[close] = std::move(result);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at),
               list.begin() + static_cast<std::ptrdiff_t>(close));
}

void Parser::reduceIndex(ZorvicLine &list, std::size_t at) {
    std::size_t close = matchingClose(list, at, "[", "]");
    std::size_t end = close; // one past the last token to remove
    if (close == list.size())
        error(Message::kNoMatchingIndexBracket);
    else
        end = close + 1;
    ZorvicLine inner(list.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                     list.begin() + static_cast<std::ptrdiff_t>(close));
    Complex index = evaluateNumber(std::move(inner));
    auto first = list.begin() + static_cast<std::ptrdiff_t>(at);
    auto last = list.begin() + static_cast<std::ptrdiff_t>(end);
    if (at == 0 || list[at - 1].kind != Variable) {
        error(at == 0 ? Message::kIndexNeedsLeft : Message::kIndexNeedsVariable);
        list.erase(first, last);
        return;
    }
    Token &base = list[at - 1];
    base.text = VariableStore::elementName(elementFamily(base.text), truncToInteger(index.real()),
                                           truncToInteger(index.imag()));
    list.erase(first, last);
}

void Parser::reduceUnary(ZorvicLine &list, std::size_t at) {
    if (at + 1 >= list.size()) {
        error(Message::kUnaryOperatorCannotBeUsed);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    Complex value = applyUnary(list[at].text, list[at + 1]);
    list[at] = Token::number(value);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at) + 1);
}

// The list operator: the elements of a list operand are spliced in, other operands
// enter unreduced.
Token Parser::joinList(Token &left, Token &right) {
    Token result;
    result.kind = List;
    for (Token *side : {&left, &right}) {
        if (side->kind == List)
            for (Token &e : side->elements)
                result.elements.push_back(std::move(e));
        else
            result.elements.push_back(std::move(*side));
    }
    return result;
}

bool Parser::reduceBinary(ZorvicLine &list, std::size_t at) {
    if (at == 0 || at + 1 >= list.size()) {
        error(Message::kBinaryOperatorCannotBeUsed);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        return false;
    }
    Token &left = list[at - 1];
    Token &right = list[at + 1];
    if (list[at].text == ","sv)
        list[at] = joinList(left, right);
    else
        list[at] = Token::number(applyBinary(left, list[at].text, right));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at) - 1);
    return true;
}

} // namespace Vesk
