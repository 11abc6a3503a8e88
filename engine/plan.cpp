// Packing a finished plan: its arrays copied, each at its exact length, into the one
// allocation that holds the plan and its shared count.
#include "plan.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

namespace Vesk {

namespace {

constexpr std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Allocates what allocate_shared asks for (the plan and its count) with `tail` more
// bytes after it, and says where those start. The default operator new aligns for
// every type a plan holds.
template <class T> struct BlockAllocator {
    using value_type = T;
    std::size_t tail;
    std::byte **tailAt;

    BlockAllocator(std::size_t t, std::byte **at) : tail(t), tailAt(at) {}
    template <class U>
    BlockAllocator(const BlockAllocator<U> &other) : tail(other.tail), tailAt(other.tailAt) {}

    T *allocate(std::size_t n) {
        const std::size_t head = roundUp(n * sizeof(T), __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        auto *block = static_cast<std::byte *>(::operator new(head + tail));
        *tailAt = block + head;
        return reinterpret_cast<T *>(block);
    }
    void deallocate(T *p, std::size_t) noexcept { ::operator delete(p); }

    template <class U> bool operator==(const BlockAllocator<U> &) const { return true; }
};

// Lays the arrays out one after another, each at its type's alignment: sizing first
// (no block), then copying into the block.
class Layout {
public:
    explicit Layout(std::byte *block = nullptr) : block_(block) {}

    template <class T> std::span<T> place(std::vector<T> &from) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        // No move can fail halfway through an array, and ~Plan destroys what needs it.
        static_assert(std::is_nothrow_move_constructible_v<T>);
        static_assert(std::is_trivially_destructible_v<T> ||
                      std::is_same_v<T, std::string> || std::is_same_v<T, InlinedBody>);
        used_ = roundUp(used_, alignof(T));
        T *at = block_ ? reinterpret_cast<T *>(block_ + used_) : nullptr;
        used_ += from.size() * sizeof(T);
        if (!at)
            return {};
        for (std::size_t k = 0; k < from.size(); ++k)
            new (at + k) T(std::move(from[k]));
        return {at, from.size()};
    }
    // Room for one object of T, made there (none while sizing).
    template <class T> T *make() {
        static_assert(std::is_trivially_destructible_v<T>);
        used_ = roundUp(used_, alignof(T));
        T *at = block_ ? new (block_ + used_) T() : nullptr;
        used_ += sizeof(T);
        return at;
    }
    std::size_t used() const { return used_; }

private:
    std::byte *block_;
    std::size_t used_ = 0;
};

// Each array of the draft beside its place in the plan or its steps' part, in the
// order of the layout.
template <class Use> void eachArray(PlanDraft &d, Plan &p, PlanSteps &s, Use use) {
    use(d.registers, p.registers);
    use(d.texts, s.texts);
    use(d.inlined, p.inlined);
    use(d.functions, p.functions);
    use(d.steps, s.steps);
    use(d.code, p.code);
    use(d.operands, s.operands);
    use(d.listItems, s.listItems);
    use(d.elements, p.elements);
}

} // namespace

Plan::~Plan() {
    if (steps_)
        std::destroy(steps_->texts.begin(), steps_->texts.end());
    std::destroy(inlined.begin(), inlined.end());
}

std::shared_ptr<const Plan> packPlan(PlanDraft &&draft) {
    // Only a Generic instruction and a call read their steps when they run (and
    // through them the operands, texts and list items): a plan without them, such
    // as most lines' plans, keeps none of those.
    const bool readsSteps = std::any_of(draft.code.begin(), draft.code.end(), [](const Instr &i) {
        return i.op == Instr::Generic || i.op == Instr::Call || i.op == Instr::InlineCall;
    });
    if (!readsSteps) {
        draft.steps.clear();
        draft.operands.clear();
        draft.listItems.clear();
        draft.texts.clear();
    }
    Layout sizing;
    Plan unused;
    PlanSteps unusedSteps;
    if (readsSteps)
        sizing.make<PlanSteps>();
    eachArray(draft, unused, unusedSteps, [&](auto &array, auto &) { sizing.place(array); });
    std::byte *tail = nullptr;
    auto plan = std::allocate_shared<Plan>(BlockAllocator<Plan>(sizing.used(), &tail));
    static_cast<PlanFacts &>(*plan) = draft;
    Layout copying(tail);
    PlanSteps none; // receives the empty arrays of a plan without steps
    PlanSteps *steps = readsSteps ? copying.make<PlanSteps>() : &none;
    eachArray(draft, *plan, *steps,
              [&](auto &array, auto &placed) { placed = copying.place(array); });
    plan->steps_ = readsSteps ? steps : nullptr;
    return plan;
}

} // namespace Vesk
