// Application: a function name applied to its argument, whatever the function is (an
// elementary function, a built-in of the table, an expression function), and the
// names every program starts with.
#include "builtins.h"
#include "messages.h"
#include "parser.h"

namespace Vesk {

// Copies one row of the built-in table into functionTable under its name, replacing a record
// already there. An elementary row keeps the default record because applyFunction finds it through
// elementaryIndex before it looks at a record's type.
void Parser::enterBuiltin(std::size_t row) {
    const Builtin &b = builtinTable()[row];
    Function f; // an elementary function's record is the default one
    if (b.kind != Builtin::Elementary) {
        f.type = b.kind == Builtin::Numeric ? NumericBuiltin : TokenBuiltin;
        f.numericEntry = b.numeric;
        f.tokenEntry = b.tokens;
        f.minParams = b.min;
        f.maxParams = b.max;
    }
    functionTable[b.name] = std::move(f);
}

void Parser::enterLibrary() {
    // The earlier revision knows only the elementary functions.
    std::span<const Builtin> table = builtinTable();
    // Rows marked onRequest are passed over here under either revision; they enter only through
    // enableBuiltin.
    for (std::size_t k = 0; k < table.size(); ++k)
        if (!table[k].onRequest &&
            (table[k].kind == Builtin::Elementary || revision_ == Revision::Current))
            enterBuiltin(k);
    if (revision_ == Revision::Current)
        defineFunctionText("test", "x", "2x^2 + 7x + 3");
    setVariable("p", {3.141592653589793, 0});
    setVariable("e", {2.718281828459045, 0});
    setVariable("i", {0, 1});
}

// Only onRequest rows can match, so a name enterLibrary already entered gives false, as an unknown
// one does. Asking twice for the same name enters the row again and returns true both times.
bool Parser::enableBuiltin(const std::string &name) {
    if (revision_ != Revision::Current)
        return false;
    std::span<const Builtin> table = builtinTable();
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (table[k].onRequest && name == table[k].name) {
            enterBuiltin(k);
            return true;
        }
    }
    return false;
}

Complex Parser::applyFunction(const Token &function, const Token &argument) {
    const std::string &name = function.text;
    auto record = functionTable.find(name);
    // Looked up before the argument is judged, because a token built-in may take an argument that
    // has no numeric value; z is then left unset and the token itself is passed on.
    bool tokenBuiltin = record != functionTable.end() && record->second.type == TokenBuiltin;
    Complex z;
    if (argument.kind == Number || argument.kind == Variable) {
        z = numericValue(argument);
    } else if (!tokenBuiltin) {
        error({Message::kErroneousArgument, tokenText(function), " ", tokenText(argument),
               "\"\n"});
        return {0, 0};
    }
    // Elementary names are settled before the record is used, so a functionTable entry of the same
    // name does not change what is applied here.
    if (int e = elementaryIndex(name); e >= 0)
        return applyElementary(e, z);
    if (record == functionTable.end()) {
        error({Message::kFunction, name, Message::kIsUndefined});
        return {0, 0};
    }
    // An expression function gets the value z, while a table built-in gets the original token in a
    // list of one.
    if (record->second.type == ExpressionFunction)
        return callExpressionFunction(record->second, z);
    return callWithList(name, {argument});
}

Complex Parser::applyByName(const std::string &name, Complex value) {
    Token f;
    f.kind = FunctionName;
    f.text = name;
    return applyFunction(f, Token::number(value));
}

} // namespace Vesk
