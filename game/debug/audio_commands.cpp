/*
 * Adds the driver commands that mark, mute, play and fade audio, and builds a JSON snapshot of the
 * audio manager's state. The handlers capture nothing and look the manager up when they run, so it
 * need not exist at registration. A missing manager ends a command with Exit and code 1, an
 * unusable argument with BadArgument.
 */
#include "game/debug/audio_commands.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/time.h"
#include "engine/driver/driver.h"
#include "lib/audio/audio_manager.h"

namespace vantor::debug {

namespace {

using engine::Driver;
using spectrel::audio::AudioManager;

// The whole text must be a number: "1.5" passes, while "1.5s" fails because parsing stops at the
// "s". Empty text needs its own check, since there the end pointer already stands on the
// terminator.
bool ParseFloat(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

} // namespace

void RegisterAudioCommands(Driver& driver)
{
    using A = Driver::Arg;
    // Appends one line per call, so marks collect in the file: label intro at 48000 recorded
    // frames and engine frame 120 gives "intro 48000 120". A file that cannot be opened leaves the
    // stream failed, which the return tests.
    driver.RegisterCommand("audio-mark", {A::Word, A::Word}, [](Driver&, const Driver::Args& a) {
        std::ofstream out(a.Word(0), std::ios::app);
        out << a.Word(1) << " " << engine::AudioDevice::RecordedFrames() << " " << engine::Time::frameCount << "\n";
        return out ? Driver::Outcome::Continue() : Driver::Outcome::Exit(1, "audio-mark: cannot write " + a.Word(0));
    });
    driver.RegisterCommand("mute", {A::Word, A::Word}, [](Driver&, const Driver::Args& a) {
        auto* audio = AudioManager::Instance();
        if (!audio) return Driver::Outcome::Exit(1, "mute: there is no audio manager");
        const std::string what = a.Word(0), state = a.Word(1);
        // The state is checked before the target, so when both words are wrong the message names
        // the state.
        if (state != "on" && state != "off") return Driver::Outcome::BadArgument("mute: say on or off, not " + state);
        const bool on = state == "on";
        if (what == "sound") audio->DoMuteSound(on);
        else if (what == "music") audio->DoMuteMusic(on);
        else if (what == "sfx") audio->DoMuteSfx(on);
        else return Driver::Outcome::BadArgument("mute: sound, music or sfx, not " + what);
        return Driver::Outcome::Continue();
    });
    driver.RegisterCommand("play-music", {A::Word, A::Word, A::Word, A::Word}, [](Driver&, const Driver::Args& a) {
        auto* audio = AudioManager::Instance();
        if (!audio) return Driver::Outcome::Exit(1, "play-music: there is no audio manager");
        float index = 0, start = 0, fadeIn = 0, fadeOut = 0;
        // The index is bounded before the cast below, because converting a float too large for an
        // int is undefined. The cast drops a fraction, so 2.7 plays index 2.
        if (!ParseFloat(a.Word(0), index) || !ParseFloat(a.Word(1), start) || !ParseFloat(a.Word(2), fadeIn) ||
            !ParseFloat(a.Word(3), fadeOut) || index < 0 || index > 1000 || start < 0 || start > 36000)
            return Driver::Outcome::BadArgument("play-music: INDEX START FADE_IN FADE_OUT as numbers");
        audio->PlayMusic(int(index), start, fadeIn, fadeOut);
        return Driver::Outcome::Continue();
    });
    driver.RegisterCommand("fade-out-music", {A::Word}, [](Driver&, const Driver::Args& a) {
        auto* audio = AudioManager::Instance();
        float seconds = 0;
        if (!audio) return Driver::Outcome::Exit(1, "fade-out-music: there is no audio manager");
        if (!ParseFloat(a.Word(0), seconds) || seconds > 3600)
            return Driver::Outcome::BadArgument("fade-out-music: SECONDS as a number");
        audio->FadeOutMusic(seconds);
        return Driver::Outcome::Continue();
    });
}

nlohmann::ordered_json AudioDump()
{
    nlohmann::ordered_json out;
    auto* audio = AudioManager::Instance();
    // Without a manager the result is a JSON null, not an empty object.
    if (!audio) return out;
    out["soundMuted"] = audio->SoundMuted();
    out["musicMuted"] = audio->MusicMuted();
    out["sfxMuted"] = audio->SfxMuted();
    nlohmann::ordered_json played = nlohmann::ordered_json::object();
    // Walks the manager's effect list and not the counts, so an effect not played yet appears with
    // 0.
    for (const spectrel::audio::Sfx& entry : audio->Sfx) {
        auto it = audio->SfxPlayCounts().find(entry.Id);
        played[entry.Id] = it == audio->SfxPlayCounts().end() ? 0 : it->second;
    }
    out["sfxPlayed"] = std::move(played);
    return out;
}

} // namespace vantor::debug
