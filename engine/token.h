// Token: the lexer's output and the evaluator's value cell.
#pragma once

#include <complex>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk {

using Complex = std::complex<double>;

// The numbers are part of the language's contract: keep them.
enum TokenKind : int {
    Operator = 0,
    Number = 1,
    Variable = 2,
    FunctionName = 3,
    String = 4,
    List = 5,
};

struct Token;

// The members of a list token. Few tokens are lists, so a token holds one pointer
// for them; copies are deep, as of the vector it stands for.
class TokenMembers {
public:
    TokenMembers() = default;
    TokenMembers(const TokenMembers &other);
    TokenMembers(TokenMembers &&) noexcept = default;
    TokenMembers &operator=(const TokenMembers &other);
    TokenMembers &operator=(TokenMembers &&) noexcept = default;
    TokenMembers &operator=(std::initializer_list<Token> members);
    ~TokenMembers();

    // Defined after Token, which they need complete.
    const std::vector<Token> &items() const;
    std::vector<Token> &items();
    operator const std::vector<Token> &() const { return items(); }

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const Token &operator[](std::size_t k) const;
    void push_back(Token t);
    std::vector<Token>::const_iterator begin() const;
    std::vector<Token>::const_iterator end() const;
    std::vector<Token>::iterator begin();
    std::vector<Token>::iterator end();

private:
    std::unique_ptr<std::vector<Token>> members_;
};

// Small, since lines are lexed again whenever they are needed: one text serves as
// the symbol of an operator and the name or contents of the other kinds.
struct Token {
    std::uint8_t kind = Operator;
    bool unary = false; // Operator standing where an operand is expected
    std::string text;   // Operator symbol; Variable / FunctionName identifier, String contents
    Complex value;      // value of a Number
    TokenMembers elements; // members of a List

    static Token number(Complex v) {
        Token t;
        t.kind = Number;
        t.value = v;
        return t;
    }
    static Token op(std::string symbol, bool isUnary = false) {
        Token t;
        t.kind = Operator;
        t.text = std::move(symbol);
        t.unary = isUnary;
        return t;
    }
    bool isOperator(std::string_view symbol) const { return kind == Operator && text == symbol; }
    bool isFunctionName(std::string_view n) const { return kind == FunctionName && text == n; }
};

inline TokenMembers::TokenMembers(const TokenMembers &other)
    : members_(other.members_ ? std::make_unique<std::vector<Token>>(*other.members_) : nullptr) {}

inline TokenMembers &TokenMembers::operator=(const TokenMembers &other) {
    if (this != &other)
        members_ = other.members_ ? std::make_unique<std::vector<Token>>(*other.members_) : nullptr;
    return *this;
}

inline TokenMembers &TokenMembers::operator=(std::initializer_list<Token> members) {
    members_ = std::make_unique<std::vector<Token>>(members);
    return *this;
}

inline TokenMembers::~TokenMembers() = default;

inline const std::vector<Token> &TokenMembers::items() const {
    static const std::vector<Token> none;
    return members_ ? *members_ : none;
}

inline std::vector<Token> &TokenMembers::items() {
    if (!members_)
        members_ = std::make_unique<std::vector<Token>>();
    return *members_;
}

inline std::size_t TokenMembers::size() const { return members_ ? members_->size() : 0; }

inline const Token &TokenMembers::operator[](std::size_t k) const { return (*members_)[k]; }

inline std::vector<Token>::const_iterator TokenMembers::begin() const { return items().begin(); }
inline std::vector<Token>::const_iterator TokenMembers::end() const { return items().end(); }
inline std::vector<Token>::iterator TokenMembers::begin() { return items().begin(); }
inline std::vector<Token>::iterator TokenMembers::end() { return items().end(); }

inline void TokenMembers::push_back(Token t) { items().push_back(std::move(t)); }

using ZorvicLine = std::vector<Token>;
using ZorvicFile = std::vector<ZorvicLine>;

// Which engine revision a compiler behaves as. The console runner uses Current;
// the IDE's in-process run uses Earlier.
enum class Revision { Current, Earlier };

} // namespace Vesk
