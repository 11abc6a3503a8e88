// VariableStore: the variable table, with a slot per name so that planned lines can
// reach a variable without looking its name up on every use.
#pragma once

#include "token.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vesk {

class VariableStore {
public:
    using Slot = std::uint32_t;

    // The slot of a name, made (undefined) on first mention.
    Slot slot(const std::string &name) {
        auto [it, added] = index_.try_emplace(name, static_cast<Slot>(cells_.size()));
        if (added) {
            cells_.emplace_back();
            names_.push_back(name);
        }
        return it->second;
    }
    // The slot of a name if it was ever mentioned, else kNone.
    static constexpr Slot kNone = ~Slot(0);
    Slot find(const std::string &name) const {
        auto it = index_.find(name);
        return it == index_.end() ? kNone : it->second;
    }

    bool defined(Slot s) const { return cells_[s].defined; }
    Complex value(Slot s) const { return cells_[s].value; }
    void set(Slot s, Complex v) { cells_[s] = {v, true}; }
    void remove(Slot s) { cells_[s].defined = false; }
    const std::string &name(Slot s) const { return names_[s]; }

private:
    std::unordered_map<std::string, Slot> index_;
    struct Cell {
        Complex value;
        bool defined = false;
    };
    std::vector<Cell> cells_;
    std::vector<std::string> names_;
};

} // namespace Vesk
