#pragma once
// UTF-8 text helpers shared by labels and localised texts.
#include <string>

namespace engine {

// Code points of the text; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& s);
std::string EncodeUtf8(const std::u32string& s);
void AppendUtf8(std::string& out, char32_t c);
// Upper case for the scripts the game's languages use (Latin, Greek, Cyrillic); other
// characters, and bytes that are not UTF-8, are kept as they are.
std::string ToUpperUtf8(const std::string& utf8);

} // namespace engine
