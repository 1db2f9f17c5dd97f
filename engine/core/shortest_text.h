#pragma once
// Floating-point numbers as the shortest text that reads back as the same value, exactly as
// std::to_chars(first, last, value) writes it (saves and logs depend on every byte). Toolchains whose
// library lacks floating-point to_chars (the web's libc++) use our own search instead.
#include <string>

namespace engine {

std::string ShortestText(float value);
std::string ShortestText(double value);
// Reads a number as std::from_chars does (no locale, no leading blanks); false when nothing parses.
bool ParseDouble(const char* first, const char* last, double& out);

// The search itself, on every toolchain, so the desktop tests can compare it with std::to_chars.
std::string ShortestTextSearch(float value);
std::string ShortestTextSearch(double value);

} // namespace engine
