// The lexer, seen through the tokens it makes under a freshly initialised engine.
#include "compiler.h"

#include <gtest/gtest.h>

namespace {

using namespace Vesk;

// A compact picture of a token list: operators as their symbol (with a leading
// "u" when unary), numbers as N<text>, variables as V<name>, function names as
// F<name>, strings as S<contents>.
std::string picture(const ZorvicLine &tokens) {
    std::string s;
    for (const Token &t : tokens) {
        if (!s.empty())
            s += ' ';
        switch (t.kind) {
        case Operator: s += (t.unary ? "u" : "") + t.text; break;
        case Number: s += "N" + Parser::valueText(t.value); break;
        case Variable: s += "V" + t.text; break;
        case FunctionName: s += "F" + t.text; break;
        case String: s += "S" + t.text; break;
        default: s += "?"; break;
        }
    }
    return s;
}

struct LexCase {
    const char *source;
    const char *tokens;
};

class LexerTest : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerTest, CutsTextIntoTokens) {
    ZorvicCompiler engine;
    EXPECT_EQ(picture(engine.engineParser().tokenize(GetParam().source)), GetParam().tokens)
        << "source: " << GetParam().source;
}

const LexCase kLexCases[] = {
    {"", ""},
    {" \t\r\n ", ""},
    // operand position decides unary operators and the rewriting of signs
    {"x=-5", "Vx = u_ N5"},
    {"-x", "u_ Vx"},
    {"a-b", "Va - Vb"},
    {"(-2)", "u( u_ N2 )"},
    {"x)-1", "Vx ) - N1"},
    {"v]-1", "Vv ] - N1"},
    {"+3", "u# N3"},
    {"--3", "u_ u_ N3"},
    {"print -1", "Fprint - N1"},
    {"a=!b", "Va = u! Vb"},
    // longest match through operators only
    {"a==b", "Va == Vb"},
    {"a<=b>=c!=d", "Va <= Vb >= Vc != Vd"},
    {"x-=-1", "Vx -= u_ N1"},
    {"a%%b", "Va %% Vb"},
    {"1//2", "N1 // N2"},
    {"%include \"f\"", "u% Finclude Sf"},
    // implicit multiplication
    {"2x", "N2 * Vx"},
    {"2 3", "N2 N3"},
    {"x 2", "Vx N2"},
    {"2(3)", "N2 * ( N3 )"},
    {"a(b)", "Va * ( Vb )"},
    {")(", "u) ("},
    {"sin(x)", "Fsin ( Vx )"},
    {"2sin(x)", "N2 * Fsin ( Vx )"},
    {"x y", "Vx * Vy"},
    // the two-letter split
    {"ab", "Va * Vb"},
    {"pi", "Vp * Vi"},
    {"abc", "Vabc"},
    {"a1", "Va1"},
    {"a.", "Va."},
    {"f'", "Vf'"},
    {"if", "Fif"},
    {"print include input", "Fprint Finclude Finput"},
    {"test sum solve", "Ftest Fsum Fsolve"},
    // identifiers end at a space or a one-character operator only
    {"abc\t=1", "Vabc\t = N1"},
    {"x\t=1", "Vx * V\t = N1"},
    {"a;b{c}?", "Va;b{c}?"},
    // strings and their two escapes
    {R"("a\nb")", "Sa\nb"},
    {R"("say \"hi\"")", "Ssay \"hi\""},
    {R"("a\tb")", "Sa\\tb"},
    {R"("a\\b")", "Sa\\\\b"},
    {"\"abc", "Sabc"},
    {"\"\"", "S"},
    // numbers
    {"1.2.3", "N1.2 N0.3"},
    {"1e3", "N1000"},
    {"2.5E-1", "N0.25"},
    {".5", "N0.5"},
    {"1.", "N1"},
    // an "e" without exponent digits is the name e: 2e is 2 times e
    {"2e", "N2 * Ve"},
    {"2e+1", "N20"},
    {"2exp", "N2 * Vexp"},
    // a lone "." fails the number extraction and ends lexing of the text
    {"1 + . 5", "N1 + N0"},
    // beyond the double range: infinity, as strtod gives it, and the line goes on
    {"1e999 + 1", "Ninf + N1"},
    {"-1e999", "u_ Ninf"},
};

INSTANTIATE_TEST_SUITE_P(Lexer, LexerTest, ::testing::ValuesIn(kLexCases));

TEST(LexerTest, TokensLexedBeforeADefinitionKeepTheirKind) {
    ZorvicCompiler engine;
    Parser &parser = engine.engineParser();
    ZorvicLine before = parser.tokenize("f(2)");
    parser.defineFunctionText("f", "x", "x+1");
    EXPECT_EQ(picture(before), "Vf * ( N2 )");
    EXPECT_EQ(picture(parser.tokenize("f(2)")), "Ff ( N2 )");
}

TEST(LexerTest, UserOperatorNeedsEveryLeadingPartToBeAnOperator) {
    ZorvicCompiler engine;
    Parser &parser = engine.engineParser();
    parser.defineOperator("<>", parser.tokenize("o1+o2"), 9);
    parser.defineOperator("$$", parser.tokenize("o1"), 9);
    EXPECT_EQ(picture(parser.tokenize("1<>2")), "N1 <> N2");
    EXPECT_EQ(picture(parser.tokenize("1$$2")), "N1 * V$$2");
}

TEST(LexerTest, TokenTextOfEveryKind) {
    ZorvicCompiler engine;
    Parser &parser = engine.engineParser();
    Token list;
    list.kind = List;
    EXPECT_EQ(parser.tokenText(list), "{}");
    list.elements = {Token::number({2, 0}), parser.identifierToken("x")};
    EXPECT_EQ(parser.tokenText(list), "{(2);x}");
    Token str;
    str.kind = String;
    str.text = "x";
    EXPECT_EQ(parser.tokenText(str), "\"x\"");
    EXPECT_EQ(parser.tokenText(Token::number({2, -3})), "(2-3i)");
    EXPECT_EQ(parser.tokenText(Token::op("+=")), "+=");
    Token odd;
    odd.kind = 9;
    EXPECT_EQ(parser.tokenText(odd), "<unknown token>");
}

TEST(LexerTest, EarlierRevisionReadsCommasAsDecimalPoints) {
    ZorvicCompiler engine(Revision::Earlier);
    Parser &parser = engine.engineParser();
    EXPECT_EQ(picture(parser.tokenize("3,5 \"a,b\" f(1,2)")), "N3.5 Sa.b Vf * ( N1.2 )");
    EXPECT_EQ(picture(parser.tokenize("sum")), "Vsum");
}

} // namespace
