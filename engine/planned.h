// The planned evaluation's entry points, inline because every line run passes through
// them. Only the engine's own files include this (and with it the plan's layout); the
// facade and the front ends need neither.
#pragma once

#include "parser.h"
#include "plan.h"
#include "planrun.h"

namespace Vesk {

inline bool Parser::planReady(const PlanSlot &slot) const {
    return slot.plan && slot.madeFor == planVersion() && !literal;
}

inline Complex Parser::evaluatePlanned(const ZorvicLine &tokens, PlanSlot &slot,
                                       std::size_t from, std::size_t to) {
    if (planReady(slot)) [[likely]]
        return runPlan(*slot.plan);
    std::span<const Token> all(tokens);
    return planAndEvaluate(to == std::dynamic_extent ? all.subspan(from)
                                                     : all.subspan(from, to - from),
                           slot);
}

inline Complex Parser::evaluateBody(const Function &function) {
    return evaluatePlanned(function.body, function.planSlot);
}

// Binds the parameter for the body's evaluation and restores it afterwards. Inline,
// so that a plan's Call instruction runs the call in its own frame.
[[gnu::always_inline]] inline Complex Parser::callExpression(const Function &function,
                                                            Complex argument) {
    if (!spendIteration())
        return {0, 0};
    return bindAndEvaluate(function, {parameterSlotOf(function)}, {argument});
}

[[gnu::always_inline]] inline Complex Parser::bindAndEvaluate(const Function &function,
                                                             Bindings slots, BoundValues values) {
    struct Saved {
        bool existed;
        Complex value;
    } saved[kMaxBindings];
    const std::size_t n = slots.size();
    for (std::size_t k = 0; k < n; ++k)
        if ((saved[k].existed = variables.defined(slots.begin()[k])))
            saved[k].value = variables.value(slots.begin()[k]);
    for (std::size_t k = 0; k < n; ++k)
        variables.set(slots.begin()[k], values.begin()[k]);
    Complex result = evaluateBody(function);
    for (std::size_t k = 0; k < n; ++k) {
        if (saved[k].existed)
            variables.set(slots.begin()[k], saved[k].value);
        else
            variables.remove(slots.begin()[k]);
    }
    return result;
}

// A plan of one instruction runs where it is called, without a frame of its own:
// most lines and function bodies are one.
inline bool Parser::singleRuns(const Plan &plan) const { return roomFor(plan.depthNeeded); }

inline Complex Parser::runPlan(const Plan &plan) {
    if (plan.shape == Plan::Single && singleRuns(plan)) [[likely]]
        return runSingle(plan);
    return runLonger(plan);
}

// runStraightOrCalling's choice, made here in the records loop's frame (through that
// function, function_call ran 1.5 to 3% more instructions).
inline Complex Parser::runRecordPlan(const Plan &plan) {
    if ((plan.shape == Plan::Calling || plan.shape == Plan::Straight) &&
        roomFor(plan.depthNeeded)) [[likely]]
        return plan.shape != Plan::Calling                     ? runStraight(plan)
               : plan.onlyCopies && !plan.registersInUse ? runCopies(plan)
                                                         : runCalling(plan);
    return runPlanCalled(plan);
}

} // namespace Vesk
