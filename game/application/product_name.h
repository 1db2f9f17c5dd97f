#pragma once
// The names the game goes by on the desktop: the window title and the data folder
// (SDL's preference path, ~/.local/share/Kesto/Vantor/).
namespace vantor::application {

inline constexpr const char* CompanyName = "Kesto";
inline constexpr const char* ProductName = "Vantor";

} // namespace vantor::application
