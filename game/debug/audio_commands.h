#pragma once
// Script commands that work the sound as a player would (the mute switches, a track change) and
// mark positions in the --audio-out recording, so tests can find events in what was heard.
#include <nlohmann/json.hpp>

namespace engine {
class Driver;
}

namespace vantor::debug {

// audio-mark PATH LABEL: appends "LABEL <recorded frames> <game frame>" to PATH.
// mute sound|music|sfx on|off: the options screen's switches ("off" mutes).
// play-music INDEX START FADE_IN FADE_OUT: a track change (negative fades: the defaults).
// fade-out-music SECONDS
void RegisterAudioCommands(engine::Driver& driver);

// The audio manager's own switches and how often each authored effect has sounded (`audio` in the dump).
nlohmann::ordered_json AudioDump();

} // namespace vantor::debug
