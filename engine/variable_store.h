// VariableStore: the variable table, with a slot per name so that planned lines can
// reach a variable without looking its name up on every use.
#pragma once

#include "token.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vesk {

// Lets the tables be searched with a string_view, without making a string.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class VariableStore {
public:
    using Slot = std::uint32_t;

    // The slot of a name, made (undefined) on first mention.
    Slot slot(const std::string &name) {
        auto [it, added] = index_.try_emplace(name, static_cast<Slot>(cells_.size()));
        if (added) {
            cells_.emplace_back();
            names_.push_back(&it->first); // the table's keys stay where they are
        }
        return it->second;
    }
    // The slot of a name if it was ever mentioned, else kNone.
    static constexpr Slot kNone = ~Slot(0);
    Slot find(const std::string &name) const {
        auto it = index_.find(name);
        return it == index_.end() ? kNone : it->second;
    }

    // Elements: a[k] is the variable named prefix, base, trunc(Re k), "i", trunc(Im k).
    // A family is one prefix and base. The name is put together in a kept buffer, so
    // that finding an element allocates nothing once it exists.
    std::uint32_t family(const std::string &prefixAndBase) {
        auto [it, added] =
            familyIndex_.try_emplace(prefixAndBase, static_cast<std::uint32_t>(families_.size()));
        if (added)
            families_.push_back(prefixAndBase);
        return it->second;
    }
    Slot element(std::uint32_t family, long long re, long long im) {
        char digits[48];
        char *end = std::to_chars(digits, digits + 20, re).ptr;
        *end++ = 'i';
        end = std::to_chars(end, end + 20, im).ptr;
        elementName_.assign(families_[family]);
        elementName_.append(digits, end);
        if (auto it = index_.find(std::string_view(elementName_)); it != index_.end())
            return it->second;
        return slot(elementName_);
    }

    bool defined(Slot s) const { return cells_[s].defined; }
    Complex value(Slot s) const { return cells_[s].value; }
    void set(Slot s, Complex v) { cells_[s] = {v, true}; }
    void remove(Slot s) { cells_[s].defined = false; }
    const std::string &name(Slot s) const { return *names_[s]; }

private:
    std::unordered_map<std::string, Slot, StringHash, std::equal_to<>> index_;
    std::unordered_map<std::string, std::uint32_t> familyIndex_;
    std::vector<std::string> families_;
    std::string elementName_;
    struct Cell {
        Complex value;
        bool defined = false;
    };
    std::vector<Cell> cells_;
    std::vector<const std::string *> names_;
};

} // namespace Vesk
