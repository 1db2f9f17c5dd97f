#include "engine/core/shortest_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine {

namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define VANTOR_FLOAT_TO_CHARS 1
#endif

template <typename T>
T ReadBack(const char* text)
{
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// Digits and decimal exponent of "d.ddd e x" text written by printf's %e.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal FromScientific(const char* text)
{
    Decimal d;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    return d;
}

std::string ToScientificText(const Decimal& d)
{
    std::string s(1, d.digits[0]);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    int e = d.exponent;
    s += e < 0 ? "e-" : "e+";
    e = std::abs(e);
    if (e < 10) s += '0';
    s += std::to_string(e);
    return s;
}

// Adds one unit in the last digit (+1) or takes one away (-1); the exponent moves when the digits carry.
bool Step(Decimal& d, int direction)
{
    std::string& s = d.digits;
    int i = int(s.size()) - 1;
    if (direction > 0) {
        while (i >= 0 && s[size_t(i)] == '9') s[size_t(i--)] = '0';
        if (i < 0) { s.insert(s.begin(), '1'); s.pop_back(); ++d.exponent; return true; }
        ++s[size_t(i)];
        return true;
    }
    while (i >= 0 && s[size_t(i)] == '0') s[size_t(i--)] = '9';
    if (i < 0) return false;
    --s[size_t(i)];
    if (s[0] == '0') {
        if (s.size() == 1) return false;
        s.erase(s.begin());
        s += '9';
        --d.exponent;
    }
    return true;
}

template <typename T>
std::string Search(T value)
{
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";
    const T magnitude = std::fabs(value);
    auto nearestText = [&](int digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, double(magnitude));
        return FromScientific(text);
    };
    auto readsBack = [&](const Decimal& d) { return ReadBack<T>(ToScientificText(d).c_str()) == magnitude; };
    // Once the correctly rounded text of some length reads back, every longer one does: halve the range.
    int low = 1, high = std::numeric_limits<T>::max_digits10;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (readsBack(nearestText(mid))) high = mid; else low = mid + 1;
    }
    Decimal best = nearestText(low);
    // Beside a power of two the rounding interval is lopsided: a shorter neighbour of the rounded text
    // may read back when the rounded one does not. Of those that do, the nearest wins.
    int binaryExponent = 0;
    if (std::frexp(magnitude, &binaryExponent) == T(0.5)) {
        for (int digits = 1; digits < low; ++digits) {
            Decimal found;
            long double bestDistance = 0;
            for (int direction : {-1, 1}) {
                Decimal candidate = nearestText(digits);
                if (!Step(candidate, direction) || !readsBack(candidate)) continue;
                const long double distance =
                    std::fabs(std::strtold(ToScientificText(candidate).c_str(), nullptr) - (long double)magnitude);
                if (found.digits.empty() || distance < bestDistance) {
                    found = candidate;
                    bestDistance = distance;
                }
            }
            if (!found.digits.empty()) {
                best = found;
                break;
            }
        }
    }
    // Trailing zeros of the digits say nothing.
    while (best.digits.size() > 1 && best.digits.back() == '0') best.digits.pop_back();

    const std::string scientific = ToScientificText(best);
    const int n = int(best.digits.size());
    const int e = best.exponent;
    std::string fixed;
    if (e >= 0) {
        if (n <= e + 1) {
            // A whole number: to_chars writes its exact digits, not the shortest ones padded with zeros.
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", double(magnitude));
            fixed = whole;
        }
        else {
            fixed = best.digits.substr(0, size_t(e + 1)) + "." + best.digits.substr(size_t(e + 1));
        }
    } else {
        fixed = "0." + std::string(size_t(-e - 1), '0') + best.digits;
    }
    // As to_chars: the shorter of the two forms, fixed when they tie.
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

template <typename T>
std::string Shortest(T value)
{
#ifdef VANTOR_FLOAT_TO_CHARS
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
#else
    return Search(value);
#endif
}

} // namespace

std::string ShortestText(float value) { return Shortest(value); }
std::string ShortestText(double value) { return Shortest(value); }
std::string ShortestTextSearch(float value) { return Search(value); }
std::string ShortestTextSearch(double value) { return Search(value); }

bool ParseDouble(const char* first, const char* last, double& out)
{
#ifdef VANTOR_FLOAT_TO_CHARS
    return std::from_chars(first, last, out).ec == std::errc();
#else
    // strtod reads the C locale's numbers here: nothing in the game changes the locale.
    std::string text(first, last);
    if (text.empty() || text[0] == ' ' || text[0] == '+') return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end != text.c_str();
#endif
}

} // namespace engine
