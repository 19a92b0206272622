// Float to text as the target platform's _gcvt(value, 7) writes it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/engine/conversions.h"

namespace zintra {

namespace {

constexpr int kDigits = 7;

// The platform's spellings of the values that have no digits.
std::string specialText(double value) {
    const char* sign = std::signbit(value) ? "-" : "";
    return std::string(sign) + (std::isinf(value) ? "1.#INF" : "1.#QNAN");
}

std::string withoutTrailingZeros(std::string fraction) {
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction;
}

}  // namespace

std::string floatToText(float value) {
    const double v = value;
    if (!std::isfinite(v)) return specialText(v);

    // "%.6e" rounds to 7 significant digits and tells the exponent of the rounded value.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", kDigits - 1, std::fabs(v));
    const std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, kDigits - 1);
    int exponent = std::atoi(buffer + kDigits + 2);
    if (v == 0.0) exponent = -1;  // zero is written in the decimal form

    std::string text = std::signbit(v) ? "-" : "";
    if (exponent >= -1 && exponent < kDigits) {
        if (exponent == -1) {
            text += "0." + withoutTrailingZeros(digits);
        } else {
            const auto whole = static_cast<std::size_t>(exponent + 1);
            text += digits.substr(0, whole) + "." + withoutTrailingZeros(digits.substr(whole));
        }
        return text;
    }
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%03d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return text + digits.substr(0, 1) + "." + withoutTrailingZeros(digits.substr(1)) + exponentText;
}

}  // namespace zintra
