// LineCells: a line lexed for planning. Each token becomes a cell of twelve bytes
// as it is lexed, its text kept once for the whole line and each literal in a
// register of the plan about to be made, so that a long line is planned without
// ever holding its tokens. The statement's kind is read off the cells as off tokens.
#pragma once

#include "token.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Vesk {

class Parser;

class LineCells {
public:
    struct State; // the planner's (planner.cpp)

    // Takes the tokens one by one, as the lexer makes them.
    explicit LineCells(Parser &parser);
    LineCells(LineCells &&) noexcept;
    ~LineCells();

    void add(const Token &token);
    void reserve(std::size_t n);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    TokenKind kind(std::size_t k) const;
    // An operator's symbol, a name, a string's contents; empty for a number.
    const std::string &text(std::size_t k) const;

    State &state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

} // namespace Vesk
