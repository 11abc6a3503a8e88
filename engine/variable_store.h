// VariableStore: the variable table, with a slot per name so that planned lines can
// reach a variable without looking its name up on every use.
#pragma once

#include "token.h"

#include <cstdint>
#include <deque>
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

    // The slot of a name if it was ever mentioned, else kNone.
    static constexpr Slot kNone = ~Slot(0);
    Slot find(std::string_view name) const { return lookup(name, hashOf(name)); }
    // The slot of a name, made (undefined) on first mention.
    Slot slot(std::string_view name) {
        const std::size_t h = hashOf(name);
        Slot s = lookup(name, h);
        return s != kNone ? s : add(name, h);
    }

    // Elements: a[k] is the variable named prefix, base, trunc(Re k), "i", trunc(Im k).
    // A family is one prefix and base; each keeps the slots of its elements by
    // index, so that the name is put together only when an element is first met.
    std::uint32_t family(const std::string &prefixAndBase);
    static std::string elementName(std::string_view prefixAndBase, long long re, long long im);
    Slot element(std::uint32_t family, long long re, long long im) {
        const Family &f = families_[family];
        if (!f.table.empty()) {
            const std::size_t mask = f.table.size() - 1;
            for (std::size_t at = mix(re, im) & mask;; at = (at + 1) & mask) {
                const Family::Entry &e = f.table[at];
                if (e.slot == kNone)
                    break;
                if (e.re == re && e.im == im)
                    return e.slot;
            }
        }
        return newElement(family, re, im);
    }

    // The element of the real index re, when it is one of those kept by position
    // (a[0] to a[n] of a family of about n elements): found without hashing. kNone
    // when it is not kept so, which says nothing of whether it exists.
    Slot elementByPosition(std::uint32_t family, double re) const {
        const std::vector<Slot> &kept = families_[family].byPosition;
        // Signed conversions: the bound is far below 2^63, and they need no range tests.
        const auto size = static_cast<std::ptrdiff_t>(kept.size());
        return re >= 0 && re < static_cast<double>(size) ? kept[static_cast<std::ptrdiff_t>(re)]
                                                         : kNone;
    }

    // Inline everywhere: a run of recorded lines is one large function, in which the
    // compiler would otherwise call even these.
    [[gnu::always_inline]] bool defined(Slot s) const { return cells_[s].defined; }
    [[gnu::always_inline]] Complex value(Slot s) const { return cells_[s].value; }
    [[gnu::always_inline]] void set(Slot s, Complex v) { cells_[s] = {v, true}; }
    void remove(Slot s) { cells_[s].defined = false; }
    const std::string &name(Slot s) const { return names_[s]; }
    // Slots run from 0 to size() - 1.
    Slot size() const { return static_cast<Slot>(cells_.size()); }

private:
    struct Family {
        std::string name; // prefix and base
        struct Entry {
            long long re = 0, im = 0;
            Slot slot = kNone;
        };
        std::vector<Entry> table; // open addressing; a power of two, at most 3/4 full
        std::size_t used = 0;
        std::vector<Slot> byPosition; // slots of the elements (re, 0), by re; kNone between
    };
    static std::size_t mix(long long re, long long im) {
        std::uint64_t h = static_cast<std::uint64_t>(re) * 0x9E3779B97F4A7C15ull +
                          static_cast<std::uint64_t>(im) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(h ^ h >> 29);
    }
    Slot newElement(std::uint32_t family, long long re, long long im);
    void enter(Family &f, long long re, long long im, Slot slot);
    static void keepByPosition(Family &f, long long re, Slot slot);

    // Names are found through an open-addressing table of (hash, slot) pairs: no
    // allocation per variable, and growing it moves no names.
    struct IndexEntry {
        std::size_t hash = 0;
        Slot slot = kNone;
    };
    static std::size_t hashOf(std::string_view name) {
        return std::hash<std::string_view>{}(name);
    }
    Slot lookup(std::string_view name, std::size_t h) const {
        if (index_.empty())
            return kNone;
        const std::size_t mask = index_.size() - 1;
        for (std::size_t at = h & mask;; at = (at + 1) & mask) {
            const IndexEntry &e = index_[at];
            if (e.slot == kNone)
                return kNone;
            if (e.hash == h && names_[e.slot] == name)
                return e.slot;
        }
    }
    Slot add(std::string_view name, std::size_t h);
    void insert(std::size_t h, Slot slot);

    std::vector<IndexEntry> index_; // a power of two, at most half full
    std::unordered_map<std::string, std::uint32_t> familyIndex_;
    std::vector<Family> families_;
    struct Cell {
        Complex value;
        bool defined = false;
    };
    std::vector<Cell> cells_;
    std::deque<std::string> names_; // by slot; a deque, so growing moves no name
};

} // namespace Vesk
