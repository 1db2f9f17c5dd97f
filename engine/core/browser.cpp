/*
 * Answers the browser calls with constants or does nothing, and keeps no state, so code such as
 * the file writer can call PersistDataFolder after a save without checking the platform first.
 */
#include "engine/core/browser.h"

namespace engine::browser {

bool RunMainLoop(std::function<bool()>) { return false; }
void PersistDataFolder() {}
bool OpenUrl(const std::string&) { return false; }
std::string PackedFontFor(const std::u32string&, bool) { return {}; }
int FontsArrived() { return 0; }
void FetchCjkFont() {}
bool CjkFontPending() { return false; }
void FetchMusic() {}
bool MusicPending() { return false; }
bool MusicArrived() { return false; }
int AddressArgumentCount() { return 0; }
void ShowPageNotice(const std::string&) {}
bool SetFullScreen(bool) { return false; }
bool IsFullScreen() { return false; }

} // namespace engine::browser
