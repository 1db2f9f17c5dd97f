#pragma once
// What only the browser build does differently: the page drives the frame loop, the data folder lives
// in IndexedDB and is written back after every save, web addresses open in a new tab, fonts come from
// files packed with the page. The desktop build links the no-op side (browser.cpp); the web build
// links browser_web.cpp instead.
#include <functional>
#include <string>

namespace engine::browser {

constexpr bool InBrowser =
#ifdef __EMSCRIPTEN__
    true;
#else
    false;
#endif

// Hands `frame` to the page, which calls it once a display frame for as long as it returns true, after
// main has returned: true then, and the caller must leave everything the frames use alive (unwinding
// the stack instead would run its destructors). Elsewhere false at once: the caller runs its own loop.
bool RunMainLoop(std::function<bool()> frame);

// Copies the data folder to IndexedDB soon (a copy already running is followed by one more).
void PersistDataFolder();

// Opens an address in a new browser tab; false when the page refuses.
bool OpenUrl(const std::string& url);

// The font file packed with the page for the text's characters (empty elsewhere). The CJK font is
// fetched the first time such text asks for it (or earlier, by FetchCjkFont); until it is there the
// Latin font draws what it can.
std::string PackedFontFor(const std::u32string& chars, bool bold);
// Starts fetching the CJK font now (a Chinese, Japanese or Korean text set was chosen); nothing
// elsewhere. CjkFontPending() is true while it is on its way.
void FetchCjkFont();
bool CjkFontPending();
// Starts fetching the page's music archive (kept apart from its first download) into the assets
// folder as "music.zip"; MusicPending() while it is on its way, MusicArrived() once it is there.
// Elsewhere the music is packed with the rest: nothing to fetch, and both are false.
void FetchMusic();
bool MusicPending();
bool MusicArrived();
// Puts the page in full screen or takes it out, at once: a browser grants it for a few seconds after
// the player's tap, while SDL's own request would wait for the next tap. False outside a browser.
bool SetFullScreen(bool on);
// Whether the page fills the screen (false outside a browser).
bool IsFullScreen();

// Goes up each time a fetched font arrives (always 0 outside a browser): text is laid out again.
int FontsArrived();

// How many of the program's arguments came from the page's address (they come last); 0 elsewhere.
int AddressArgumentCount();
// A line the player reads on the page itself, above the game, for a few seconds; nothing elsewhere.
void ShowPageNotice(const std::string& text);

} // namespace engine::browser
