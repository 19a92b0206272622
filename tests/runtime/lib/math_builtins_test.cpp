// The math, random and time built-ins, called as an applet calls them: float results rounded
// once from double precision, NaN and infinity passing through silently, random's formula and
// distribution, and the clock readers against the system clock.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/applet_format.h"
#include "runtime/lib/math.h"
#include "tests/runtime/lib/value_builtins_harness.h"

namespace zintra::test {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct FloatCase {
    const char* builtin;
    std::vector<Datum> arguments;
    float expected;
};

void PrintTo(const FloatCase& c, std::ostream* out) {
    *out << c.builtin << "(";
    for (const Datum& a : c.arguments) {
        PrintTo(a, out);
        *out << "; ";
    }
    *out << ") = " << c.expected;
}

float floatResult(const char* builtin, const std::vector<Datum>& arguments) {
    const Datum result = resultOf(builtin, arguments);
    EXPECT_TRUE(std::holds_alternative<float>(result)) << builtin << " gives a float";
    return std::holds_alternative<float>(result) ? std::get<float>(result) : 0.0f;
}

class FloatResult : public ::testing::TestWithParam<FloatCase> {};

// Bit for bit, so that -0.0 and 0.0 differ and an infinity has its sign.
TEST_P(FloatResult, IsExactly) {
    const FloatCase& c = GetParam();
    const float result = floatResult(c.builtin, c.arguments);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(result), std::bit_cast<std::uint32_t>(c.expected))
        << result << " instead of " << c.expected;
}

// Expected values are the true results rounded to single precision.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatResult,
    ::testing::Values(
        FloatCase{"cos", {0.0f}, 1.0f}, FloatCase{"sin", {0.0f}, 0.0f},
        FloatCase{"tan", {0.0f}, 0.0f}, FloatCase{"acos", {1.0f}, 0.0f},
        FloatCase{"acos", {-1.0f}, 0x1.921fb6p+1f}, FloatCase{"asin", {1.0f}, 0x1.921fb6p+0f},
        FloatCase{"asin", {-1.0f}, -0x1.921fb6p+0f}, FloatCase{"atan", {1.0f}, 0x1.921fb6p-1f},
        FloatCase{"cosh", {0.0f}, 1.0f}, FloatCase{"sinh", {1.0f}, 0x1.2cd9fcp+0f},
        FloatCase{"tanh", {0.0f}, 0.0f}, FloatCase{"exp", {0.0f}, 1.0f},
        FloatCase{"exp", {1.0f}, 0x1.5bf0a8p+1f}, FloatCase{"log", {1.0f}, 0.0f},
        FloatCase{"log10", {1000.0f}, 3.0f}, FloatCase{"sqrt", {16.0f}, 4.0f},
        // The single-precision number nearest to the double-precision root.
        FloatCase{"sqrt", {2.0f}, 0x1.6a09e6p+0f},
        // Here a single-precision computation (the C library's tanf and cosf) is one unit off;
        // the double result rounded once is the nearest float to the true value.
        FloatCase{"tan", {0x1.000024p+0f}, 0x1.8eb2c2p+0f},
        FloatCase{"cos", {0x1.000078p+0f}, 0x1.14a1b8p-1f},
        FloatCase{"pow", {2.0f, 10.0f}, 1024.0f}, FloatCase{"pow", {0.0f, 0.0f}, 1.0f},
        FloatCase{"pow", {2.0f, -1.0f}, 0.5f}, FloatCase{"pow", {9.0f, 0.5f}, 3.0f},
        FloatCase{"pow", {-2.0f, 3.0f}, -8.0f}, FloatCase{"floor", {-2.5f}, -3.0f},
        FloatCase{"ceil", {-2.5f}, -2.0f}, FloatCase{"floor", {2.5f}, 2.0f},
        FloatCase{"ceil", {2.5f}, 3.0f}, FloatCase{"floor", {-0.0f}, -0.0f},
        FloatCase{"ceil", {-0.5f}, -0.0f}, FloatCase{"floor", {1e30f}, 1e30f},
        FloatCase{"abs", {-0.0f}, 0.0f}, FloatCase{"abs", {-3.5f}, 3.5f},
        FloatCase{"abs", {2.0f}, 2.0f}));

// What the double library gives outside a function's domain or range, narrowed: a finite double
// beyond the single-precision range becomes an infinity.
INSTANTIATE_TEST_SUITE_P(
    Infinities, FloatResult,
    ::testing::Values(
        FloatCase{"log", {0.0f}, -kInfinity}, FloatCase{"log10", {0.0f}, -kInfinity},
        FloatCase{"exp", {100.0f}, kInfinity},  // 2.7e43: finite as a double
        FloatCase{"exp", {1000.0f}, kInfinity}, FloatCase{"pow", {10.0f, 50.0f}, kInfinity},
        FloatCase{"pow", {-10.0f, 51.0f}, -kInfinity}, FloatCase{"pow", {0.0f, -1.0f}, kInfinity},
        FloatCase{"sinh", {-100.0f}, -kInfinity}, FloatCase{"cosh", {100.0f}, kInfinity},
        FloatCase{"atan", {kInfinity}, 0x1.921fb6p+0f}, FloatCase{"tanh", {-kInfinity}, -1.0f},
        FloatCase{"exp", {-kInfinity}, 0.0f}, FloatCase{"floor", {-kInfinity}, -kInfinity},
        FloatCase{"abs", {-kInfinity}, kInfinity}, FloatCase{"sqrt", {kInfinity}, kInfinity},
        FloatCase{"pow", {kNaN, 0.0f}, 1.0f}));

struct NaNCase {
    const char* builtin;
    std::vector<Datum> arguments;
};

class NaNResult : public ::testing::TestWithParam<NaNCase> {};

// A NaN result, and no message: the applet goes on (resultOf checks the run ended normally).
TEST_P(NaNResult, IsANaN) {
    EXPECT_TRUE(std::isnan(floatResult(GetParam().builtin, GetParam().arguments)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NaNResult,
    ::testing::Values(NaNCase{"sqrt", {-1.0f}}, NaNCase{"acos", {2.0f}}, NaNCase{"asin", {-2.0f}},
                      NaNCase{"log", {-1.0f}}, NaNCase{"log10", {-1.0f}},
                      NaNCase{"cos", {kInfinity}}, NaNCase{"sin", {kNaN}}, NaNCase{"tan", {kNaN}},
                      NaNCase{"atan", {kNaN}}, NaNCase{"cosh", {kNaN}}, NaNCase{"sinh", {kNaN}},
                      NaNCase{"tanh", {kNaN}}, NaNCase{"exp", {kNaN}}, NaNCase{"floor", {kNaN}},
                      NaNCase{"ceil", {kNaN}}, NaNCase{"abs", {kNaN}},
                      NaNCase{"pow", {-8.0f, 0.5f}}, NaNCase{"pow", {kNaN, 1.0f}},
                      NaNCase{"pow", {1.5f, kNaN}}));

// The built-ins the compiler passes a float: an applet that pushes an int (as ToFloat would
// convert it) gets the same float result, never an int.
TEST(MathResults, AbsFloorAndCeilGiveFloatsForWholeNumbers) {
    EXPECT_EQ(resultOf("abs", {-3.0f}), Datum{3.0f});
    EXPECT_EQ(resultOf("floor", {7.0f}), Datum{7.0f});
    EXPECT_EQ(resultOf("ceil", {7.0f}), Datum{7.0f});
    EXPECT_EQ(resultOf("abs", {std::int32_t{-3}}), Datum{3.0f});
}

std::vector<std::int32_t> intResults(const char* builtin, const std::vector<Datum>& arguments,
                                     int times) {
    const CallOutcome outcome = callBuiltin(builtin, arguments, times);
    EXPECT_EQ(outcome.run, RunOutcome::Halted);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_TRUE(outcome.argumentsTakenExactly);
    std::vector<std::int32_t> values;
    for (const Datum& d : outcome.results) {
        EXPECT_TRUE(std::holds_alternative<std::int32_t>(d)) << builtin << " gives an int";
        values.push_back(std::holds_alternative<std::int32_t>(d) ? std::get<std::int32_t>(d) : 0);
    }
    return values;
}

// With the seed fixed, the draws are the Mersenne Twister's, so every result can be computed
// here from the formula: floor(u / 2^32 * n), and the lowest bit for rand.
TEST(Random, FollowsTheFormulaForEveryKindOfN) {
    for (std::int32_t n : {6, 1, 0, -1, -5, 1000, INT_MAX, INT_MIN}) {
        RecordingHost::seedNewHosts(2024);
        std::mt19937 draws(2024);
        for (std::int32_t value : intResults("random", {n}, 300)) {
            const double fraction = static_cast<double>(draws()) / 4294967296.0;
            EXPECT_EQ(value, static_cast<std::int32_t>(std::floor(fraction * n))) << "n = " << n;
        }
    }
    RecordingHost::seedNewHosts(7);
    std::mt19937 draws(7);
    for (std::int32_t value : intResults("rand", {}, 300))
        EXPECT_EQ(value, static_cast<std::int32_t>(draws() & 1));
}

struct RangeCase {
    std::int32_t n;
    std::int32_t low;
    std::int32_t high;
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << "random(" << c.n << ") in " << c.low << " .. " << c.high;
}

class RandomRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RandomRange, StaysWithin) {
    const RangeCase& c = GetParam();
    RecordingHost::seedNewHosts(99);
    for (std::int32_t value : intResults("random", {c.n}, 2000)) {
        EXPECT_GE(value, c.low) << "n = " << c.n;
        EXPECT_LE(value, c.high) << "n = " << c.n;
    }
}

// n = 0 always gives 0; a negative n gives n .. -1 (0 only for a draw of exactly 0).
INSTANTIATE_TEST_SUITE_P(Table, RandomRange,
                         ::testing::Values(RangeCase{1, 0, 0}, RangeCase{0, 0, 0},
                                           RangeCase{6, 0, 5}, RangeCase{-1, -1, -1},
                                           RangeCase{-5, -5, -1}, RangeCase{2, 0, 1}));

// Each face of random(6) comes up about equally often: a chi-square test at the 0.1 % level
// over 60000 draws. The seed is fixed, so the test cannot fail by chance from run to run.
TEST(Random, SixFacesAreEquallyLikely) {
    std::vector<int> counts(6, 0);
    for (std::uint32_t batch = 0; batch < 3; ++batch) {
        // Each run starts its own source: three seeds, three different runs of draws.
        RecordingHost::seedNewHosts(31337 + batch);
        for (std::int32_t value : intResults("random", {6}, 20000))
            ++counts.at(static_cast<std::size_t>(value));
    }
    const double expected = 60000.0 / 6;
    double chiSquare = 0;
    for (int count : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 20.52);  // five degrees of freedom
}

TEST(Random, RandIsACoinToss) {
    RecordingHost::seedNewHosts(4);
    int ones = 0;
    const std::vector<std::int32_t> values = intResults("rand", {}, 20000);
    for (std::int32_t value : values) {
        EXPECT_TRUE(value == 0 || value == 1) << value;
        ones += value;
    }
    EXPECT_NEAR(ones, 10000, 4 * 71);  // four standard deviations of the binomial
}

// The seed hook makes runs repeatable: the same seed gives the same draws, another seed others.
TEST(Random, TheTestSeedRepeatsASequence) {
    RecordingHost::seedNewHosts(5);
    const std::vector<std::int32_t> first = intResults("random", {1000000}, 50);
    RecordingHost::seedNewHosts(5);
    EXPECT_EQ(intResults("random", {1000000}, 50), first);
    RecordingHost::seedNewHosts(6);
    EXPECT_NE(intResults("random", {1000000}, 50), first);
}

struct ClockCase {
    const char* builtin;
    std::uint16_t SystemTime::*field;
    std::int32_t low;
    std::int32_t high;
};

void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.builtin;
}

class ClockReader : public ::testing::TestWithParam<ClockCase> {};

// The reading lies between two readings of the system's local time taken around the call.
TEST_P(ClockReader, ReadsTheLocalTime) {
    const ClockCase& c = GetParam();
    const SystemTime before = currentLocalTime();
    const Datum result = resultOf(c.builtin, {});
    const SystemTime after = currentLocalTime();
    ASSERT_TRUE(std::holds_alternative<std::int32_t>(result));
    const std::int32_t value = std::get<std::int32_t>(result);
    EXPECT_TRUE(value == before.*c.field || value == after.*c.field)
        << value << " is neither " << before.*c.field << " nor " << after.*c.field;
    EXPECT_GE(value, c.low);
    EXPECT_LE(value, c.high);
}

INSTANTIATE_TEST_SUITE_P(Table, ClockReader,
                         ::testing::Values(ClockCase{"getyear", &SystemTime::year, 2024, 9999},
                                           ClockCase{"getmonth", &SystemTime::month, 1, 12},
                                           ClockCase{"getday", &SystemTime::day, 1, 31},
                                           ClockCase{"gethour", &SystemTime::hour, 0, 23},
                                           ClockCase{"getmin", &SystemTime::minute, 0, 59},
                                           // 60 only in a leap second, which the
                                           // system's local time can show
                                           ClockCase{"getsec", &SystemTime::second, 0, 60}));

}  // namespace
}  // namespace zintra::test
