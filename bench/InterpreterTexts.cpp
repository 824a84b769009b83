/*
 * Holds the table of formulas that the interpreter benchmark evaluates, each written three times:
 * as the interpreter's text with its variable list, as muparser's expression, and as C++ code. The
 * benchmark walks the table through the span returned at the end, compiles the first two
 * spellings, calls the third through a function pointer, and compares results before timing
 * anything. A change to one spelling therefore has to be made in the others too, or the run stops
 * with an exception naming the text.
 */
#include "InterpreterTexts.h"

#include <cmath>

namespace karven::bench {

namespace {

// Takes its argument by value, so a nested call computes the inner part once: Sqr(x[1] -
// Sqr(x[0])) at (-1.2, 1.0) squares 1 - 1.44 and gives 0.1936. It has to compute the same product
// as the sqr callback registered with muparser.
double Sqr(double t) { return t * t; }

// Expands to two neighbouring initialisers, the function and its source text for the report, so
// the printed C++ cannot drift from the code that runs. The lambda captures nothing, which lets it
// convert to a plain function pointer. The expression must name its argument x, and a comma
// outside round parentheses would split it into two macro arguments.
#define KARVEN_NATIVE(expression) [](const double* x) -> double { return expression; }, #expression

const Text kTexts[] = {
    {"short polynomial",
     "(x0,x1)=3*x0*x0-2*x0*x1+x1*x1-x0+5",
     "3*x0*x0-2*x0*x1+x1*x1-x0+5",
     KARVEN_NATIVE(3 * x[0] * x[0] - 2 * x[0] * x[1] + x[1] * x[1] - x[0] + 5),
     {0.4, -0.7}},
    {"Rosenbrock",
     "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)",
     "100*sqr(x1-sqr(x0))+sqr(1-x0)",
     KARVEN_NATIVE(100 * Sqr(x[1] - Sqr(x[0])) + Sqr(1 - x[0])),
     {-1.2, 1.0}},
    {"Beale",
     "(x0,x1)=sqr(1.5-x0+x0*x1)+sqr(2.25-x0+x0*x1*x1)+sqr(2.625-x0+x0*x1*x1*x1)",
     "sqr(1.5-x0+x0*x1)+sqr(2.25-x0+x0*x1*x1)+sqr(2.625-x0+x0*x1*x1*x1)",
     KARVEN_NATIVE(Sqr(1.5 - x[0] + x[0] * x[1]) + Sqr(2.25 - x[0] + x[0] * x[1] * x[1]) +
                   Sqr(2.625 - x[0] + x[0] * x[1] * x[1] * x[1])),
     {1.0, 1.0}},
    {"Wood",
     "(x0,x1,x2,x3)=100*sqr(x1-sqr(x0))+sqr(1-x0)+90*sqr(x3-sqr(x2))+sqr(1-x2)+10*sqr(x1+x3-2)",
     "100*sqr(x1-sqr(x0))+sqr(1-x0)+90*sqr(x3-sqr(x2))+sqr(1-x2)+10*sqr(x1+x3-2)",
     KARVEN_NATIVE(100 * Sqr(x[1] - Sqr(x[0])) + Sqr(1 - x[0]) + 90 * Sqr(x[3] - Sqr(x[2])) +
                   Sqr(1 - x[2]) + 10 * Sqr(x[1] + x[3] - 2)),
     {-3, -1, -3, -1},
     "Wood's function less its last term, 0.1·(x1−x3)², which would take the text to 102 "
     "characters"},
    {"Goldstein-Price",
     "(x0,x1)=(1+sqr(x0+x1+1)*(sqr(3*x0+3*x1-7)+8)/3)*(30+sqr(2*x0-3*x1)*(sqr(6*x0-9*x1-8)-10)/3)",
     "(1+sqr(x0+x1+1)*(sqr(3*x0+3*x1-7)+8)/3)*(30+sqr(2*x0-3*x1)*(sqr(6*x0-9*x1-8)-10)/3)",
     KARVEN_NATIVE((1 + Sqr(x[0] + x[1] + 1) * (Sqr(3 * x[0] + 3 * x[1] - 7) + 8) / 3) *
                   (30 + Sqr(2 * x[0] - 3 * x[1]) * (Sqr(6 * x[0] - 9 * x[1] - 8) - 10) / 3)),
     {0.5, -0.5},
     "its quadratics 19−14t+3t² (t = x0+x1) and 18−16u+3u² (u = 2x0−3x1) written "
     "(3t−7)²/3+8/3 and (3u−8)²/3−10/3, so that the text fits in 99 characters"},
    // Ackley's function in two variables: 20+e-20*exp(-0.2*sqrt(0.5*r^2))-exp(0.5*(cos 2pi x0 + cos
    // 2pi x1)).
    {"Ackley",
     "(x0,x1)=22.71828-20*exp(-sqrt(0.02*(sqr(x0)+sqr(x1))))-exp(0.5*(cos(6.283185*x0)+cos(6."
     "283185*x1)))",
     "22.71828-20*exp(-sqrt(0.02*(sqr(x0)+sqr(x1))))-exp(0.5*(cos(6.283185*x0)+cos(6.283185*x1)))",
     KARVEN_NATIVE(22.71828 - 20 * std::exp(-std::sqrt(0.02 * (Sqr(x[0]) + Sqr(x[1])))) -
                   std::exp(0.5 * (std::cos(6.283185 * x[0]) + std::cos(6.283185 * x[1])))),
     {0.7, -1.3},
     "Ackley's function of two variables, 20+e−20·exp(−0.2·√(0.5·r²))−exp(0.5·(cos 2πx0+cos "
     "2πx1)), with 0.2·√(0.5·r²) written √(0.02·r²) and 20+e, 2π rounded, to fit in 99 "
     "characters"},
    {"sin, cos, exp, ln, atan",
     "(x0,x1)=sin(x0)*cos(x1)+exp(-x0*x0)-ln(1+x1*x1)+atan(x0-x1)",
     "sin(x0)*cos(x1)+exp(-x0*x0)-ln(1+x1*x1)+atan(x0-x1)",
     KARVEN_NATIVE(std::sin(x[0]) * std::cos(x[1]) + std::exp(-x[0] * x[0]) -
                   std::log(1 + x[1] * x[1]) + std::atan(x[0] - x[1])),
     {0.3, 0.7}},
    {"sum of 98 characters",
     "(x0,x1,x2,x3,x4,x5)=sqr(x0-1)+2*sqr(x1-2)+3*sqr(x2-3)+4*sqr(x3-4)+5*sqr(x4-5)+6*sqr(x5-6)+x0*"
     "x5+x1",
     "sqr(x0-1)+2*sqr(x1-2)+3*sqr(x2-3)+4*sqr(x3-4)+5*sqr(x4-5)+6*sqr(x5-6)+x0*x5+x1",
     KARVEN_NATIVE(Sqr(x[0] - 1) + 2 * Sqr(x[1] - 2) + 3 * Sqr(x[2] - 3) + 4 * Sqr(x[3] - 4) +
                   5 * Sqr(x[4] - 5) + 6 * Sqr(x[5] - 6) + x[0] * x[5] + x[1]),
     {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}},
    {"deep nesting",
     "(x0,x1)=x0*x1+(x0-x1)*(x1*x0-(x0+x1)*(x0*x0+(x1-x0)*(x1*x1-(x0+x1)*(x0*x1+x1))))",
     "x0*x1+(x0-x1)*(x1*x0-(x0+x1)*(x0*x0+(x1-x0)*(x1*x1-(x0+x1)*(x0*x1+x1))))",
     KARVEN_NATIVE(x[0] * x[1] +
                   (x[0] - x[1]) *
                       (x[1] * x[0] -
                        (x[0] + x[1]) * (x[0] * x[0] +
                                         (x[1] - x[0]) * (x[1] * x[1] -
                                                          (x[0] + x[1]) * (x[0] * x[1] + x[1]))))),
     {0.6, -0.4}},
    // The constant parts fold at compile time on every side: 7, sin(1), e,
    // ln(2), atan(1)*4 and cos(0.5)/7.
    {"folded constants",
     "(x0,x1,x2)=(2*3+sqrt(16)/4)*x0*x1-sin(1)*x2+exp(1)*sqr(x0-ln(2))+atan(1)*4*x1*x2-cos(0.5)/7",
     "(2*3+sqrt(16)/4)*x0*x1-sin(1)*x2+exp(1)*sqr(x0-ln(2))+atan(1)*4*x1*x2-cos(0.5)/7",
     KARVEN_NATIVE((2 * 3 + std::sqrt(16.0) / 4) * x[0] * x[1] - std::sin(1.0) * x[2] +
                   std::exp(1.0) * Sqr(x[0] - std::log(2.0)) + std::atan(1.0) * 4 * x[1] * x[2] -
                   std::cos(0.5) / 7),
     {0.2, 0.9, -0.6}},
    // The former benchmark's text of one variable. muparser's bytecode
    // optimiser merges x0*7-sin(1)*x0+e into one multiply-add, x0*6.15853+e:
    // other arithmetic than the text's, which the interpreter may not do.
    {"former folded constants",
     "(x0)=x0*(2*3+sqrt(16)/4)-sin(1)*x0+exp(1)",
     "x0*(2*3+sqrt(16)/4)-sin(1)*x0+exp(1)",
     KARVEN_NATIVE(x[0] * (2 * 3 + std::sqrt(16.0) / 4) - std::sin(1.0) * x[0] + std::exp(1.0)),
     {0.4},
     nullptr,
     "muparser merges x0\\*7−sin(1)\\*x0+e into the one multiply-add x0\\*6.15853+e, other "
     "arithmetic than the text's; the interpreter does the text's three multiplications and "
     "additions"},
};

}  // namespace

// The span refers to the static table without copying it, so it stays valid after the call. Table
// order is also the order of measuring and of the report's rows.
std::span<const Text> InterpreterTexts() { return kTexts; }

#undef KARVEN_NATIVE

}  // namespace karven::bench
