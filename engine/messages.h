// The evaluator's message texts, each written once: the plain reduction and the
// planned evaluation report the same faults in the same words.
#pragma once

namespace Vesk::Message {

// A binary operator without its left operand
inline constexpr const char *kBinaryOperatorCannotBeUsed =
    "Error: Binary operator cannot be used\n";
// A unary operator without its operand
inline constexpr const char *kUnaryOperatorCannotBeUsed = "Error: Unary operator cannot be used\n";
// A string where a number is needed
inline constexpr const char *kConversionNotPossible =
    "Error: Conversion string==>complex not possible\n";
// More than kMaxNesting nested evaluations
inline constexpr const char *kNestingTooDeep = "Error: Expression nesting too deep\n";
// An operator left as the result
inline constexpr const char *kNonNaryOperators = "Error: Non-nary operators not allowed.\n";
// A result that is not a number
inline constexpr const char *kNotNumeric =
    "Error: Unable to parse a numeric value from the expression\n";
// A "(" without its ")"
inline constexpr const char *kNoMatchingBracket = "Error: No matching ')' found.\n";
// A "[" without its "]"
inline constexpr const char *kNoMatchingIndexBracket = "Error: No matching ']' found\n";
// An empty expression
inline constexpr const char *kNoTokens = "Error: No tokens to parse\n";
// No token left at the end
inline constexpr const char *kNoResult = "Error: No valid result could be extracted.\n";
// An index with nothing before it
inline constexpr const char *kIndexNeedsLeft = "Error: [] needs a left argument\n";
// An index after something other than a name
inline constexpr const char *kIndexNeedsVariable = "Error: [] needs a variable\n";
// Then each token left and a blank, then "\"\n"
inline constexpr const char *kCannotEvaluate = "Error: Cannot evaluate \"";
// Then the function, a blank, the argument, "\"\n"
inline constexpr const char *kErroneousArgument = "Error: Erroneous argument in \"";
// Then the operation and "\"\n"
inline constexpr const char *kErroneousLeftOperand = "Error: Erroneous left operand in \"";
// Then the operation and "\"\n"
inline constexpr const char *kErroneousRightOperand = "Error: Erroneous right operand in \"";
// Then the operation and "\"\n"
inline constexpr const char *kInvalidRightOperand =
    "Error: Invalid right operand when evaluating \"";
// Then the assignment and "\"\n"
inline constexpr const char *kLValueRequired = "Error: L-value required in \"";
// Then the symbol and a line feed
inline constexpr const char *kUnknownBinaryOperator = "Error: Unknown binary operator : ";
// Then the symbol and a line feed
inline constexpr const char *kUnknownUnaryOperator = "Error: Unknown unary operator: ";
// Around the name of a variable read before it has a value, or of a function applied
// that has no record
inline constexpr const char *kVariable = "Error: Variable ";
inline constexpr const char *kFunction = "Error: Function ";
inline constexpr const char *kIsUndefined = " is undefined.\n";

} // namespace Vesk::Message
