// CallStack: the line positions of the pending calls, the last on top.
#pragma once

#include <cstddef>
#include <vector>

namespace Vesk {

// A call statement pushes and a return pops, in a loop as often as any other line
// runs: pushing is inline, and only growing (which keeps the room) is apart.
class CallStack {
public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::size_t back() const { return items_[size_ - 1]; }
    void push(std::size_t position) {
        if (size_ == items_.size()) [[unlikely]]
            grow();
        items_[size_++] = position;
    }
    void pop() { --size_; }
    void clear() { size_ = 0; }

private:
    [[gnu::noinline]] void grow() { items_.resize(items_.empty() ? 16 : 2 * items_.size()); }
    std::vector<std::size_t> items_;
    std::size_t size_ = 0;
};

} // namespace Vesk
