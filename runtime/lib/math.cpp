// The math, random and time built-ins. Float functions compute in double precision and narrow
// once; random numbers come from the run's generator, seeded from the system's entropy.
#include "runtime/lib/math.h"

#include <cmath>
#include <cstdint>

#include "core/applet_format.h"
#include "runtime/engine/machine.h"
#include "runtime/lib/host.h"
#include "runtime/lib/library_state.h"

namespace zintra {
namespace {

// Every float built-in widens its arguments to double, calls the double-precision library and
// rounds the result to single precision once. Domain errors and overflow pass through as the
// library's NaN or infinity (a finite double beyond the float range narrows to an infinity);
// nothing is reported.
template <double (*function)(double)>
void floatFunction(Machine& m) {
    const double x = m.popFloat();
    m.setResultFloat(static_cast<float>(function(x)));
}

double cosine(double x) {
    return std::cos(x);
}
double sine(double x) {
    return std::sin(x);
}
double tangent(double x) {
    return std::tan(x);
}
double arcCosine(double x) {
    return std::acos(x);
}
double arcSine(double x) {
    return std::asin(x);
}
double arcTangent(double x) {
    return std::atan(x);
}
double hyperbolicCosine(double x) {
    return std::cosh(x);
}
double hyperbolicSine(double x) {
    return std::sinh(x);
}
double hyperbolicTangent(double x) {
    return std::tanh(x);
}
double exponential(double x) {
    return std::exp(x);
}
double naturalLog(double x) {
    return std::log(x);
}
double decimalLog(double x) {
    return std::log10(x);
}
double squareRoot(double x) {
    return std::sqrt(x);
}
double roundDown(double x) {
    return std::floor(x);
}
double roundUp(double x) {
    return std::ceil(x);
}
double magnitude(double x) {
    return std::fabs(x);
}

// Base first, exponent second in the call, so the exponent is popped first.
void powHandler(Machine& m) {
    const double y = m.popFloat();
    const double x = m.popFloat();
    m.setResultFloat(static_cast<float>(std::pow(x, y)));
}

std::uint32_t drawRandom(Machine& m) {
    return Host::of(m).state().drawRandom();
}

// A coin toss: the lowest bit of one draw.
void randHandler(Machine& m) {
    m.setResultInt(static_cast<std::int32_t>(drawRandom(m) & 1));
}

// floor(u / 2^32 * n) in double precision: 0 .. n-1 for n > 0; always 0 for n = 0; n .. -1 for
// n < 0, and 0 only when the draw is 0. The product lies between n and 0, so it fits an int.
void randomHandler(Machine& m) {
    const std::int32_t n = m.popInt();
    const double fraction = drawRandom(m) / 4294967296.0;
    m.setResultInt(static_cast<std::int32_t>(std::floor(fraction * n)));
}

// Each reader takes a fresh reading of the local time, so six calls may mix two instants.
void getyearHandler(Machine& m) {
    m.setResultInt(currentLocalTime().year);
}
void getmonthHandler(Machine& m) {
    m.setResultInt(currentLocalTime().month);
}
void getdayHandler(Machine& m) {
    m.setResultInt(currentLocalTime().day);
}
void gethourHandler(Machine& m) {
    m.setResultInt(currentLocalTime().hour);
}
void getminHandler(Machine& m) {
    m.setResultInt(currentLocalTime().minute);
}
void getsecHandler(Machine& m) {
    m.setResultInt(currentLocalTime().second);
}

}  // namespace

void registerMathBuiltins(HandlerTable& table) {
    bindHandlers(table, {
                            {builtinIndex("getyear"), &getyearHandler},
                            {builtinIndex("getmonth"), &getmonthHandler},
                            {builtinIndex("getday"), &getdayHandler},
                            {builtinIndex("gethour"), &gethourHandler},
                            {builtinIndex("getmin"), &getminHandler},
                            {builtinIndex("getsec"), &getsecHandler},
                            {builtinIndex("rand"), &randHandler},
                            {builtinIndex("random"), &randomHandler},
                            {builtinIndex("cos"), &floatFunction<cosine>},
                            {builtinIndex("sin"), &floatFunction<sine>},
                            {builtinIndex("tan"), &floatFunction<tangent>},
                            {builtinIndex("acos"), &floatFunction<arcCosine>},
                            {builtinIndex("asin"), &floatFunction<arcSine>},
                            {builtinIndex("atan"), &floatFunction<arcTangent>},
                            {builtinIndex("cosh"), &floatFunction<hyperbolicCosine>},
                            {builtinIndex("sinh"), &floatFunction<hyperbolicSine>},
                            {builtinIndex("tanh"), &floatFunction<hyperbolicTangent>},
                            {builtinIndex("exp"), &floatFunction<exponential>},
                            {builtinIndex("log"), &floatFunction<naturalLog>},
                            {builtinIndex("log10"), &floatFunction<decimalLog>},
                            {builtinIndex("sqrt"), &floatFunction<squareRoot>},
                            {builtinIndex("pow"), &powHandler},
                            {builtinIndex("floor"), &floatFunction<roundDown>},
                            {builtinIndex("ceil"), &floatFunction<roundUp>},
                            {builtinIndex("abs"), &floatFunction<magnitude>},
                        });
}

}  // namespace zintra
