#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace spectrel::utils {

// Empty or nothing but white space: a name or a cell left unfilled.
inline bool IsBlank(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

} // namespace spectrel::utils
