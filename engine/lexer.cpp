// Lexer: cuts a text into tokens under the parser's current operator and function tables.
#include "parser.h"
#include "linecells.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Vesk {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <class List> bool operandPosition(const List &list) {
    if (list.empty())
        return true;
    const Token &last = list.back();
    return last.kind == Operator && last.text != ")" && last.text != "]";
}

// A token made in place at the end of a vector of tokens, to be filled at once: the
// reference lasts only until the next token is made.
Token &newToken(ZorvicLine &list) { return list.emplace_back(); }

template <class List> bool followsValue(const List &list) {
    return !list.empty() && (list.back().kind == Number || list.back().kind == Variable);
}

// Numbers of at most 15 digits and a small exponent convert exactly: the digits make
// an integer below 2^53 and one multiplication or division by an exact power of ten
// rounds correctly, as strtod would. Anything else is left to strtod.
bool exactShortNumber(const std::string &text, std::size_t from, std::size_t to, double &value) {
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    long long mantissa = 0;
    int digits = 0, scale = 0;
    std::size_t i = from;
    for (; i < to && isDigit(text[i]); ++i) {
        if (mantissa == 0 && text[i] == '0')
            continue; // leading zeros add nothing
        mantissa = mantissa * 10 + (text[i] - '0');
        if (++digits > 15)
            return false;
    }
    if (i < to && text[i] == '.') {
        for (++i; i < to && isDigit(text[i]); ++i) {
            --scale;
            if (mantissa == 0 && text[i] == '0')
                continue;
            mantissa = mantissa * 10 + (text[i] - '0');
            if (++digits > 15)
                return false;
        }
    }
    if (i < to) { // exponent
        ++i;
        bool negative = text[i] == '-';
        if (text[i] == '+' || text[i] == '-')
            ++i;
        int exponent = 0;
        for (; i < to; ++i) {
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > 400)
                return false;
        }
        scale += negative ? -exponent : exponent;
    }
    if (scale < -22 || scale > 22)
        return false;
    double m = static_cast<double>(mantissa);
    value = scale < 0 ? m / kPowers[-scale] : m * kPowers[scale];
    return true;
}

// Scans a number as a standard stream extraction would: digits, an optional fraction
// and an optional exponent. An "e" without exponent digits is not taken, so `2e`
// lexes as 2 times the name e. Returns false when extraction fails: no digits at all.
// A value beyond the double range reads as infinity, as strtod gives it, so that the
// rest of the line is still lexed.
bool scanNumber(const std::string &text, std::size_t &pos, double &value) {
    std::size_t start = pos, i = pos;
    bool digits = false;
    while (i < text.size() && isDigit(text[i]))
        ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, digits = true;
    }
    if (!digits) {
        pos = i;
        value = 0;
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    pos = i;
    if (exactShortNumber(text, start, i, value))
        return true;
    std::string number = text.substr(start, i - start);
    value = std::strtod(number.c_str(), nullptr);
    return true;
}

} // namespace

Token Parser::identifierToken(std::string name) const {
    Token t;
    makeIdentifier(t, std::move(name));
    return t;
}

void Parser::makeIdentifier(Token &t, std::string name) const {
    t.kind = functionTable.count(name) ? FunctionName : Variable;
    t.text = std::move(name);
}

namespace {

// The earlier revision reads every comma as a decimal point, even in strings.
const std::string &revisionText(Revision revision, const std::string &source,
                                std::string &commaFree) {
    if (revision != Revision::Earlier)
        return source;
    commaFree = source;
    for (char &c : commaFree)
        if (c == ',')
            c = '.';
    return commaFree;
}

// Cuts `text` into `list`. The operator tests come from the parser's table;
// `onProduct` is told of each two-letter name read as the product of its letters,
// so that tokenize and productNames cannot disagree about the cut.
template <class IsOperatorChar, class IsOperator, class List, class OnProduct>
void lex(const Parser &parser, const std::string &text, IsOperatorChar isOperatorChar,
         IsOperator isOperator, List &list, OnProduct onProduct) {
    std::size_t pos = 0;
    const std::size_t n = text.size();

    while (true) {
        while (pos < n && isSpace(text[pos]))
            ++pos;
        if (pos >= n)
            break;
        char c = text[pos++];

        if (c == '"') {
            Token t;
            t.kind = String;
            while (pos < n) {
                char d = text[pos++];
                if (d == '\0' || d == '"')
                    break;
                if (d == '\\' && pos < n && text[pos] == 'n') {
                    t.text += '\n';
                    ++pos;
                } else if (d == '\\' && pos < n && text[pos] == '"') {
                    t.text += '"';
                    ++pos;
                } else {
                    t.text += d;
                }
            }
            list.push_back(std::move(t));
            continue;
        }

        if (isOperatorChar(c)) {
            std::string symbol(1, c);
            bool unary = operandPosition(list);
            if (unary && symbol == "-")
                symbol = "_";
            else if (unary && symbol == "+")
                symbol = "#";
            // The longest operator symbol that starts here.
            while (pos < n) {
                symbol += text[pos];
                if (!isOperator(symbol)) {
                    symbol.pop_back();
                    break;
                }
                ++pos;
            }
            if (symbol == "(" && followsValue(list))
                list.push_back(Token::op("*"));
            Token &op = newToken(list);
            op.kind = Operator;
            op.text = std::move(symbol);
            op.unary = unary;
            continue;
        }

        if (isDigit(c) || c == '.') {
            --pos;
            double value = 0;
            bool ok = scanNumber(text, pos, value);
            Token &number = newToken(list);
            number.kind = Number;
            number.value = Complex(value, 0);
            if (!ok)
                break; // the stream is left failed: the rest of the text is not lexed
            continue;
        }

        std::size_t start = pos - 1;
        while (pos < n && text[pos] != ' ' && !isOperatorChar(text[pos]))
            ++pos;
        std::string identifier = text.substr(start, pos - start);
        if (followsValue(list))
            list.push_back(Token::op("*"));
        if (identifier.size() == 2 && !parser.functionTable.count(identifier)) {
            char second = identifier[1];
            if (!isDigit(second) && second != '.' && second != '\'' && second != '"') {
                onProduct(identifier);
                list.push_back(parser.identifierToken(identifier.substr(0, 1)));
                list.push_back(Token::op("*"));
                list.push_back(parser.identifierToken(identifier.substr(1, 1)));
                continue;
            }
        }
        parser.makeIdentifier(newToken(list), std::move(identifier));
    }
}

// The tokens of a line handed to a planner's cells as they are made, the last one
// kept for the lexer's look back.
struct CellList {
    LineCells &cells;
    Token last{};
    bool any = false;
    bool pending = false; // `last` is not yet among the cells

    bool empty() const { return !any; }
    const Token &back() const { return last; }
    // Cells are small: room for the tokens of most lines at once.
    void reserve(std::size_t n) { cells.reserve(std::max<std::size_t>(n, 32)); }
    void push_back(Token t) { newToken(*this) = std::move(t); }
    // The last token, made in place, goes to the cells when the next one is made or
    // the line ends (finish).
    friend Token &newToken(CellList &list) {
        list.finish();
        list.last = Token{};
        list.any = list.pending = true;
        return list.last;
    }
    void finish() {
        if (pending)
            cells.add(last);
        pending = false;
    }
};

} // namespace

template <class List> void Parser::lexLine(const std::string &source, List &list) const {
    std::string commaFree;
    const std::string &text = revisionText(revision_, source, commaFree);

    // Which characters are operators: the table of single-character precedences,
    // brought up to date once for the whole line.
    if (precedenceVersion_ != operatorVersion_)
        fillPrecedenceTable();
    auto isOperatorChar = [this](char c) {
        return oneCharPrecedence_[static_cast<unsigned char>(c)] != 0;
    };
    auto isOperator = [this](const std::string &s) { return precedenceOf(s) != 0; };
    // Lines are lexed whenever they are needed and their tokens seldom kept: room
    // for a short line's tokens at once, and no copy at the end. A very long line
    // gets room for a token per character, which few lines exceed: growing by copies
    // would cost more than its lexing, and the room it does not use is never touched.
    constexpr std::size_t kLongLine = 4096; // characters
    list.reserve(text.size() > kLongLine ? text.size() : 8);
    lex(*this, text, isOperatorChar, isOperator, list, [](const std::string &) {});
}

ZorvicLine Parser::tokenize(const std::string &source) const {
    ZorvicLine list;
    lexLine(source, list);
    return list;
}

void Parser::tokenizeInto(const std::string &source, LineCells &cells) const {
    CellList list{cells};
    lexLine(source, list);
    list.finish();
}

// The facade's productNames (declared in compiler.cpp): the lexer's own cut, without
// the tokens.
std::vector<std::string> productNamesOf(const Parser &parser, const std::string &line) {
    std::string commaFree;
    const std::string &text = revisionText(parser.revision(), line, commaFree);
    auto isOperatorChar = [&parser](char c) {
        return parser.precedenceOf(std::string_view(&c, 1)) != 0;
    };
    auto isOperator = [&parser](const std::string &s) { return parser.precedenceOf(s) != 0; };
    ZorvicLine list;
    std::vector<std::string> names;
    lex(parser, text, isOperatorChar, isOperator, list,
        [&names](const std::string &name) { names.push_back(name); });
    return names;
}

std::string Parser::tokenText(const Token &token) const {
    switch (token.kind) {
    case Operator:
        return token.text;
    case Number: {
        std::string text = "(";
        text += valueText(token.value);
        return text += ")";
    }
    case Variable:
    case FunctionName:
        return token.text;
    case String: {
        std::string text = "\"";
        text += token.text;
        return text += "\"";
    }
    case List: {
        std::string text = "{";
        for (std::size_t k = 0; k < token.elements.size(); ++k) {
            if (k)
                text += ";";
            text += tokenText(token.elements[k]);
        }
        return text + "}";
    }
    default:
        return "<unknown token>";
    }
}

} // namespace Vesk
