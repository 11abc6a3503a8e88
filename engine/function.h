// Function: one entry of the function table.
#pragma once

#include "builtins.h"
#include "token.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vesk {

class Parser;
struct Plan;

// A token list's plan, made on first use and remade when the operator table changes.
// An empty plan once made means the plain evaluation handles that list.
struct PlanSlot {
    std::shared_ptr<const Plan> plan;
    // The operator table's version + 1 when the plan was made (or found impossible);
    // 0 before that.
    std::uint64_t madeFor = 0;
};


enum FunctionType : int {
    ExpressionFunction = 0,
    NumericBuiltin = 1,
    TokenBuiltin = 2,
};

struct Function {
    int type = ExpressionFunction;
    ZorvicLine body;
    std::string parameter = "x";
    NumericEntry numericEntry = nullptr;
    TokenEntry tokenEntry = nullptr;
    unsigned minParams = 0;
    unsigned maxParams = 0;
    mutable PlanSlot planSlot; // of the body
    mutable std::uint32_t parameterSlot = ~std::uint32_t(0); // in the variable store
};

} // namespace Vesk
