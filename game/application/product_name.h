#pragma once
// The names the game goes by on the desktop: the window title and the data folder
// (SDL's preference path, ~/.local/share/Kesto/Vantor/).
namespace vantor::application {

inline constexpr const char* CompanyName = "Kesto";
inline constexpr const char* ProductName = "Vantor";
// The interface's typeface (Debian's fonts-manrope): geometric and calm, with Latin and Cyrillic.
inline constexpr const char* InterfaceTypeface = "Manrope";

} // namespace vantor::application
