/*
 * Plays music and effects on synthesised clips and checks channels, mixer levels, clip positions
 * and log lines after stepping frames of known length. Music alternates between two sources, A and
 * B, so that one track can fade out while the next fades in; effects take turns on a pool of
 * sources. Tests either give the manager clips directly through MakeManager or write archives and
 * load them through the content manager. Time moves only when a test steps frames, which is why
 * positions and fade levels can be worked out exactly. Clips and effects set by hand go in before
 * the first frame, when the effect lookup is built.
 */
#include "lib/audio/audio_manager.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "engine/app/frame.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/ogg_vorbis_encoder.h"
#include "engine/content/archive_writer.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/node.h"
#include "engine/tween/ease.h"
#include "engine/ui/button.h"
#include "lib/application/content_manager.h"
#include "lib/audio/play_sfx_on_click.h"
#include "lib/session/player_session.h"
#include "tests/support/engine_state.h"

namespace spectrel::audio {
namespace {

using Channel = AudioManager::Channel;

// Makes a quiet mono sine, seconds times rate samples long: 0.5 s at 22050 gives 11025. The phase
// moves 0.1 radian a sample whatever the rate, so the pitch changes with it, about 127 Hz at 8000.
// The tests depend on the length, not the pitch.
std::vector<float> Hum(float seconds, int rate = 8000)
{
    std::vector<float> s(size_t(seconds * float(rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(0.1f * float(i));
    return s;
}

// Mono at 8000 samples a second, the default rate of Hum. The two must agree, or the clip wouldn't
// last the given number of seconds.
std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds)
{
    return engine::AudioClip::FromSamples(name, Hum(seconds), 1, 8000);
}

// Gives each test a fresh engine state, an empty archive folder and an initialised content
// manager. The audio manager is left to the test, because some need their own pool or effect list
// in place before its first frame.
class AudioManagerTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    // Null until MakeManager or the test creates the component. Tests that loop over cases destroy
    // its node and point this at a new one.
    AudioManager* audio = nullptr;

    void SetUp() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetEchoToStderr(false);
        engine::Log::SetCapture(true);
        engine::Log::ClearCaptured();
        folder = std::filesystem::temp_directory_path() / ("vantor_audio_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::Platform::SetStreamingAssetsPath(folder.string());
        // The content manager is in place before any audio manager exists, so archives can be
        // loaded as soon as a test asks.
        engine::Node::Create("Content")->AddComponent<application::ContentManager>()->Init();
    }
    void TearDown() override
    {
        engine::testing::ResetEngineState();
        engine::Log::SetCapture(false);
        engine::Log::SetEchoToStderr(true);
        engine::Platform::Reset();
        std::filesystem::remove_all(folder);
    }

    // A manager with ready-made tracks "T0".."T2" (20 s, 30 s, 40 s) in index order.
    void MakeManager(bool withTracks = true)
    {
        audio = engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
        if (withTracks) audio->Music = {Clip("T0", 20), Clip("T1", 30), Clip("T2", 40)};
        Frames(1); // first frame: the effect lookup
    }
    // Steps n frames of dt seconds each. At the default 0.1 s, 10 frames are one second, which the
    // counts in the tests rely on.
    static void Frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i) {
            engine::StepFrame(dt);
            engine::FinishFrame();
        }
    }
    float Db(const char* parameter) const
    {
        // A value far outside the levels checked here. If the mixer doesn't write the parameter,
        // 1000 comes back and the comparison fails.
        float v = 1000;
        audio->AudioMixer->GetFloat(parameter, v);
        return v;
    }
    engine::AudioSource* Source(Channel c) const { return c == Channel::A ? audio->MusicSourceA : audio->MusicSourceB; }
    // Compares the whole message, not a part of it, so a change of wording in the manager breaks
    // the tests that use this.
    bool Logged(const std::string& text) const
    {
        for (const auto& line : engine::Log::Captured())
            if (line.message == text) return true;
        return false;
    }
    int Warnings() const
    {
        int n = 0;
        // The comparison adds 1 for a warning and 0 for other levels.
        for (const auto& line : engine::Log::Captured()) n += line.level == engine::LogLevel::Warning;
        return n;
    }
    // Allows the load 20 frames. Its assertion leaves this helper only, so the calling test goes
    // on after a failure.
    void RunLoad()
    {
        engine::RoutineHandle handle = audio->StartRoutine(audio->LoadAssets());
        for (int i = 0; i < 20 && handle.IsRunning(); ++i) Frames(1);
        ASSERT_FALSE(handle.IsRunning());
    }
};

TEST_F(AudioManagerTest, RoutesEverySourceThroughItsGroupUnderTheMasters)
{
    MakeManager();
    // Walks from a source's mixer group up through the parents and collects each volume parameter,
    // nearest group first. The order matters in the comparisons below.
    auto chain = [](engine::AudioSource* s) {
        std::vector<std::string> names;
        for (auto g = s->outputAudioMixerGroup; g; g = g->parent) names.push_back(g->volumeParameter);
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(chain(audio->MusicSourceA), (V{"MusicAVolume", "MusicMasterVolume", "MasterVolume"}));
    EXPECT_EQ(chain(audio->MusicSourceB), (V{"MusicBVolume", "MusicMasterVolume", "MasterVolume"}));
    ASSERT_FALSE(audio->SfxAudioSources.empty());
    for (auto* s : audio->SfxAudioSources) EXPECT_EQ(chain(s), (V{"SfxVolume", "MasterVolume"}));
    // Music rests at -8 dB, not 0. The mute tests expect the same level when music comes back.
    EXPECT_FLOAT_EQ(Db("MusicMasterVolume"), -8);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), 0);
}

TEST_F(AudioManagerTest, LoadsTheArchiveByNameAndMissingTracksChangeNothing)
{
    engine::ArchiveWriter writer;
    std::vector<float> tone = Hum(2.0f, 22050);
    writer.Add("AudioClip/Music0.ogg", engine::EncodeOggVorbis(tone, 1, 22050, 0.0f));
    writer.Add("AudioClip/Title.ogg", engine::EncodeOggVorbis(tone, 1, 22050, 0.0f));
    writer.Add("AudioClip/Music2.ogg", std::vector<uint8_t>(300, 0x4f)); // damaged
    writer.Add("AudioClip/Music3.ogg", {});                             // empty
    writer.Add("Sfx/PickUpTile.ogg", engine::EncodeOggVorbis(Hum(0.5f, 22050), 1, 22050, 0.0f));
    ASSERT_TRUE(writer.Write((folder / "audio.zip").string()));
    // No ready-made tracks, so what Music holds afterwards comes from the archive alone.
    MakeManager(false);
    RunLoad();

    ASSERT_EQ(audio->Music.size(), 5u); // aligned with MusicNames, none where a track did not load
    EXPECT_EQ(audio->Music[0]->name, "Music0");
    // All four gaps look the same to a caller: 1 and 4 have no entry, 2 is damaged and 3 is empty.
    // Keeping the gaps is what lets a track's index match its name.
    for (int i : {1, 2, 3, 4}) EXPECT_EQ(audio->Music[size_t(i)], nullptr) << i;
    ASSERT_NE(audio->TitleMusic(), nullptr);
    // The title track is reached by name and isn't one of the five indexed slots.
    EXPECT_EQ(audio->GetMusic("Title"), audio->TitleMusic());
    EXPECT_EQ(audio->GetMusic(""), nullptr);

    engine::Log::ClearCaptured();
    audio->PlayMusic(2, 0, -1, -1);
    audio->PlayMusic(9, 0, -1, -1);
    audio->PlayMusic("NoSuchTrack", 0, -1, -1, true);
    // A slot without a clip, an index past the end and an unknown name must log one line each. The
    // checks after this confirm that none of them switched channel or started a source.
    EXPECT_EQ(engine::Log::Captured().size(), 3u);
    EXPECT_TRUE(Logged("Missing audio clip"));
    EXPECT_EQ(audio->CurrentMusicChannel(), Channel::A);
    EXPECT_FALSE(audio->MusicSourceA->isPlaying() || audio->MusicSourceB->isPlaying());

    // Effects were decoded as they loaded: playing one sets up no Vorbis decoder on the frame; a track does.
    const int decoders = engine::AudioStream::VorbisDecodersSetUp();
    audio->PlaySfx("PickUpTile");
    // The pool index moves on before the effect plays, so the first effect lands on source 1, not
    // 0.
    EXPECT_TRUE(audio->SfxAudioSources[1]->isPlaying());
    EXPECT_EQ(engine::AudioStream::VorbisDecodersSetUp(), decoders);
    audio->PlayMusic(0, 0, -1, -1);
    // The current channel was still A after the failed requests, so the first real track goes to
    // B.
    EXPECT_TRUE(audio->MusicSourceB->isPlaying());
    EXPECT_EQ(engine::AudioStream::VorbisDecodersSetUp(), decoders + 1);
}

// The web page's music comes in its own archive after the first screen: a track asked for before
// then starts when it comes, where the music's clock has got to; one faded out meanwhile does not.
// Waiting for it is no fault (no warning); a track the game has no such name for still is.
TEST_F(AudioManagerTest, MusicThatComesLaterStartsWhereItsClockIs)
{
    struct Case {
        const char* what;
        std::function<void(AudioManager*)> ask;
        const char* plays; // nothing when empty
        float start;       // where it was asked to start
        float wrap;        // the length a looping track wraps at (0: none)
        int warnings;      // while it was on its way
    };
    // The wrap is the clip's own length, 4 s for "Title", and is needed only for a looping
    // request. In the last two cases a later request that fails still cancels the earlier one, so
    // nothing starts when the archive comes, and the failed request itself gives the one warning.
    const std::vector<Case> cases = {
        {"by name, looping past its end", [](AudioManager* a) { a->PlayMusic("Title", 1.0f, 1, -1, true); }, "Title", 1.0f, 4.0f, 0},
        {"by index", [](AudioManager* a) { a->PlayMusic(0, 0.5f, -1, -1); }, "Music0", 0.5f, 9.0f, 0},
        {"faded out before it came", [](AudioManager* a) { a->PlayMusic("Title", 0, 1, -1, true); a->FadeOutMusic(1); }, "", 0, 0, 0},
        {"another asked for since", [](AudioManager* a) { a->PlayMusic("Title", 0, 1, -1, true); a->PlayMusic("NoSuchTrack", 0, 1, -1, true); }, "", 0, 0, 1},
        {"an index past the tracks", [](AudioManager* a) { a->PlayMusic(0, 0, -1, -1); a->PlayMusic(99, 0, -1, -1); }, "", 0, 0, 1},
    };
    // "audio.zip" holds effects only, so the first load in each case leaves the music missing.
    engine::ArchiveWriter effects;
    effects.Add("Sfx/PickUpTile.ogg", engine::EncodeWav(Hum(0.2f), 1, 8000));
    ASSERT_TRUE(effects.Write((folder / "audio.zip").string()));
    engine::ArchiveWriter music;
    music.Add("AudioClip/Title.ogg", engine::EncodeOggVorbis(Hum(4.0f, 22050), 1, 22050, 0.0f));
    music.Add("AudioClip/Music0.ogg", engine::EncodeOggVorbis(Hum(9.0f, 22050), 1, 22050, 0.0f));
    for (const Case& c : cases) {
        // Takes away the archive written by the previous case, so the music is again absent when
        // the new manager loads.
        std::filesystem::remove(folder / "music.zip");
        MakeManager(false);
        RunLoad(); // the effects alone
        ASSERT_EQ(audio->TitleMusic(), nullptr) << c.what;
        // Has to come before the request: it tells the manager that missing tracks are on their
        // way, so asking for one isn't a fault.
        audio->MusicComesLater();
        // Drops the lines logged by the load, so Warnings counts only what the request causes.
        engine::Log::ClearCaptured();
        c.ask(audio);
        EXPECT_EQ(Warnings(), c.warnings) << c.what;
        const float askedAt = engine::Time::unscaledTime;
        // 50 frames of 0.1 s let 5 s pass before the archive exists. The frames of the load itself
        // come on top, hence the check for more than 5 below.
        Frames(50);
        ASSERT_TRUE(music.Write((folder / "music.zip").string()));
        engine::RoutineHandle handle = audio->StartRoutine(audio->LoadMusic("music"));
        for (int i = 0; i < 20 && handle.IsRunning(); ++i) Frames(1);
        ASSERT_FALSE(handle.IsRunning()) << c.what;
        ASSERT_NE(audio->TitleMusic(), nullptr) << c.what;
        engine::AudioSource* playing = audio->CurrentMusicAudioSource();
        // An empty string marks a case in which neither source may play.
        if (*c.plays == 0) {
            EXPECT_FALSE(audio->MusicSourceA->isPlaying() || audio->MusicSourceB->isPlaying()) << c.what;
        } else {
            ASSERT_TRUE(playing->isPlaying() && playing->clip) << c.what;
            EXPECT_EQ(playing->clip->name, c.plays) << c.what;
            const float elapsed = engine::Time::unscaledTime - askedAt;
            EXPECT_GT(elapsed, 5.0f);
            // A looping track wraps at its length. Asked to start at 1 s with 5.2 s gone by, it
            // should stand at 6.2 modulo 4, which is 2.2 s; a track that doesn't loop is simply at
            // start plus elapsed.
            const float at = c.wrap > 0 ? std::fmod(c.start + elapsed, c.wrap) : c.start + elapsed;
            EXPECT_NEAR(playing->time(), at, 0.11f) << c.what; // within the frame it started in
            EXPECT_NEAR(audio->CurrentMusicTime(), playing->time(), 1e-3) << c.what;
        }
        // Removes this case's manager and steps a frame before the next one is made, so two
        // managers don't run side by side.
        engine::Node::Destroy(audio->node());
        Frames(1);
    }
}

TEST_F(AudioManagerTest, EmptyOrAbsentArchiveLeavesTheGameSilentWithOneLine)
{
    // First an archive that opens but holds no clips, then no archive at all. Both must end in the
    // same line and the same silence.
    for (bool empty : {true, false}) {
        std::filesystem::remove(folder / "audio.zip");
        if (empty) {
            engine::ArchiveWriter writer;
            writer.AddText("readme.txt", "nothing here");
            ASSERT_TRUE(writer.Write((folder / "audio.zip").string()));
        }
        engine::Log::ClearCaptured();
        MakeManager(false);
        RunLoad();
        EXPECT_TRUE(Logged("AudioManager: the \"audio\" archive gave no clips; the game plays on silently")) << empty;
        audio->PlayMusic(0, 0, -1, -1);
        EXPECT_TRUE(Logged("Missing audio clip"));
        audio->PlaySfx("PickUpTile"); // an entry without a clip plays nothing and never crashes
        Frames(3);
        engine::Node::Destroy(audio->node());
        Frames(1);
    }
}

TEST_F(AudioManagerTest, TwoTracksInQuickSuccessionCrossFade)
{
    MakeManager();
    audio->PlayMusic(0, 0, -1, -1);
    EXPECT_EQ(audio->CurrentMusicChannel(), Channel::B);
    EXPECT_FLOAT_EQ(Db("MusicBVolume"), -80); // at once, then up over 3 s
    Frames(5);
    // Five frames of 0.1 s and one of 0.5 s make exactly 1 s.
    Frames(1, 0.5f); // one second into the fade-in
    // The level where the fade-out has to begin. A third of the way along the rise, OutQuad gives
    // 5/9, so this is about -35.6 dB. Starting the fall from 0 instead would make the music jump.
    const float track0 = Db("MusicBVolume");
    audio->PlayMusic(1, 0, -1, -1);
    EXPECT_EQ(audio->CurrentMusicChannel(), Channel::A);
    EXPECT_EQ(audio->MusicSourceA->clip->name, "T1");
    EXPECT_TRUE(audio->IsFadingOut(Channel::B));
    EXPECT_TRUE(audio->IsFadingIn(Channel::A));
    EXPECT_FLOAT_EQ(Db("MusicAVolume"), -80);

    // Over 8 s channel B falls along InCirc from where it stood, while A rises over 3 s.
    struct Sample { float seconds; float aFraction; float bFraction; };
    float elapsed = 0;
    // Each fraction is time over fade length. A is done after 3 s, so its fraction stays at 1 in
    // the later samples while B is still falling.
    for (Sample s : {Sample{1.5f, 0.5f, 1.5f / 8}, Sample{3.0f, 1.0f, 3.0f / 8}, Sample{6.0f, 1.0f, 6.0f / 8}}) {
        // Steps only the time since the last sample: 15, 15 and then 30 frames. Rounding matters
        // because float division can land just under a whole number, and a plain cast would lose a
        // frame.
        Frames(int(std::lround((s.seconds - elapsed) / 0.1f)));
        elapsed = s.seconds;
        // At 1.5 s the fraction is 0.5 and OutQuad gives 0.75, so A should stand at -20 dB.
        const float a = -80 + 80 * engine::Evaluate(engine::Ease::OutQuad, s.aFraction);
        // InCirc falls slowly at first. At 6 s the fraction is 0.75 but the curve gives only about
        // 0.34, so from -35.6 dB B has come down to about -50.6 dB and can still be heard under
        // the new track.
        const float b = track0 + (-80 - track0) * engine::Evaluate(engine::Ease::InCirc, s.bFraction);
        EXPECT_NEAR(Db("MusicAVolume"), a, 0.05f) << s.seconds;
        EXPECT_NEAR(Db("MusicBVolume"), b, 0.05f) << s.seconds;
    }
    EXPECT_TRUE(audio->MusicSourceB->isPlaying());
    EXPECT_FALSE(audio->IsFadingIn(Channel::A));
    Frames(21); // past 8 s: B stops and lets go of its clip
    EXPECT_FALSE(audio->IsFadingOut(Channel::B));
    EXPECT_FALSE(audio->MusicSourceB->isPlaying());
    EXPECT_EQ(audio->MusicSourceB->clip, nullptr);
    EXPECT_TRUE(audio->MusicSourceA->isPlaying());
}

TEST_F(AudioManagerTest, SameTrackContinuesAndResumeWithinAFadeTurnsItRound)
{
    MakeManager();
    audio->PlayMusic(0, 2, -1, -1);
    Frames(40);
    engine::AudioSource* b = audio->MusicSourceB;
    // Started at 2 s and played for 40 frames, or 4 s.
    EXPECT_NEAR(b->time(), 6.0f, 1e-3);
    audio->PlayMusic(0, 2, -1, -1); // already playing, not fading: nothing restarts
    EXPECT_EQ(audio->CurrentMusicChannel(), Channel::B);
    EXPECT_NEAR(b->time(), 6.0f, 1e-3);
    EXPECT_FALSE(audio->IsFadingIn(Channel::B));

    audio->FadeOutMusic(-1);
    // Three seconds into the 8 s fade. The source keeps playing while it fades, which is why its
    // time reads 9 s when it is resumed.
    Frames(30);
    const float faded = Db("MusicBVolume");
    // A loose bound is enough to show that the fade has begun: InCirc at 3/8 is about 0.07, which
    // puts the level near -5.8 dB.
    EXPECT_LT(faded, -1);
    audio->ResumeMusic(); // within the 8 s: same channel, from where it was, back up over 3 s
    EXPECT_EQ(audio->CurrentMusicChannel(), Channel::B);
    EXPECT_FALSE(audio->IsFadingOut(Channel::B));
    EXPECT_TRUE(audio->IsFadingIn(Channel::B));
    EXPECT_NEAR(b->time(), 9.0f, 1e-3);
    EXPECT_NEAR(audio->CurrentMusicTime(), 9.0f, 1e-3);
    // 30 frames are the full 3 s of the rise, so the level is back at exactly 0 and the clip has
    // moved on to 12 s.
    Frames(30);
    EXPECT_FLOAT_EQ(Db("MusicBVolume"), 0);
    EXPECT_NEAR(b->time(), 12.0f, 1e-3);

    audio->FadeOutMusic(-1);
    Frames(81); // the fade has ended: the track starts again from its start time on the other channel
    EXPECT_EQ(b->clip, nullptr);
    audio->ResumeMusic();
    // B has let go of its clip, so there is nothing to turn round and the resume is a new start.
    // The time goes back to the 2 s given to PlayMusic at the beginning.
    EXPECT_EQ(audio->CurrentMusicChannel(), Channel::A);
    EXPECT_NEAR(audio->MusicSourceA->time(), 2.0f, 1e-3);
    EXPECT_NEAR(audio->CurrentMusicTime(), 2.0f, 1e-3);

    // A start time beyond the clip's length starts at its end.
    audio->PlayMusic(1, 500, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(audio->MusicSourceB->time(), 30.0f);
}

TEST_F(AudioManagerTest, MusicTimeIsAClockWhenThereIsNoClip)
{
    MakeManager(false);
    // No clip can play, yet the request still sets the clock to the given start time.
    audio->PlayMusic(0, 6.3f, 1, -1); // no tracks loaded
    EXPECT_NEAR(audio->CurrentMusicTime(), 6.3f, 1e-4);
    engine::Time::timeScale = 0.5f; // the clock runs in unscaled time
    // 20 frames of 0.1 s add 2 s of unscaled time, giving 8.3. A clock in scaled time would have
    // reached only 7.3.
    Frames(20);
    EXPECT_NEAR(audio->CurrentMusicTime(), 8.3f, 1e-3);
}

TEST_F(AudioManagerTest, EffectsTakeThePoolInTurnAndHonourTheSwitches)
{
    // Three effect sources and an authored list, set before the first frame builds the lookup.
    audio = engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
    // Replaces the default pool so that the wrap from the last source to the first shows within
    // four plays.
    audio->SfxAudioSources.clear();
    for (int i = 0; i < 3; ++i)
        audio->SfxAudioSources.push_back(engine::Node::Create("Fx" + std::to_string(i))->AddComponent<engine::AudioSource>());
    // Each entry holds an id, a clip, a volume and a flag for effects that sound only while music
    // is off. "Tap" appears twice on purpose, with different clips and volumes, to show which
    // entry the lookup keeps.
    audio->Sfx = {{"Tap", Clip("Tap", 1), 0.4f, false}, {"Calm", Clip("Calm", 1), 1, true}, {"Tap", Clip("Tap2", 1), 0.6f, false}};
    Frames(1);

    std::vector<int> used;
    for (int i = 0; i < 4; ++i) {
        audio->PlaySfx("Tap");
        used.push_back(audio->CurrentSfxAudioSource());
    }
    // The index steps on before each play and wraps after the last source: 0 to 1, 2, back to 0,
    // then 1.
    EXPECT_EQ(used, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(audio->SfxAudioSources[1]->clip->name, "Tap2"); // the later entry with the id wins
    EXPECT_FLOAT_EQ(audio->SfxAudioSources[1]->volume, 0.6f);

    audio->PlaySfx("Calm"); // music is on: silent
    audio->PlaySfx("Nope");
    audio->PlaySfx("");
    // An effect that isn't played must not use up a turn: after three refused requests the index
    // is where the last "Tap" left it.
    EXPECT_EQ(audio->CurrentSfxAudioSource(), 1);
    // The argument says whether music is on, so false mutes it. That lets "Calm" through, on the
    // next source.
    audio->DoMuteMusic(false);
    audio->PlaySfx("Calm");
    EXPECT_EQ(audio->CurrentSfxAudioSource(), 2);
    EXPECT_EQ(audio->SfxAudioSources[2]->clip->name, "Calm");

    audio->DoMuteSfx(false);
    audio->PlaySfx("Tap");
    // Effects are switched on again so that the next refusal can come only from the sound switch.
    // The index staying at 2 covers both refusals.
    audio->DoMuteSfx(true);
    audio->DoMuteSound(false);
    audio->PlaySfx("Tap");
    EXPECT_EQ(audio->CurrentSfxAudioSource(), 2);
}

TEST_F(AudioManagerTest, MuteSwitchesFadeOverAThirdOfASecond)
{
    MakeManager();
    audio->DoMuteMusic(false);
    EXPECT_TRUE(Logged("Muting music"));
    // The switch changes at once, while the level takes several frames to follow.
    EXPECT_TRUE(audio->MusicMuted());
    // One frame is 0.1 s, part of the way through the fade, so the level must lie strictly between
    // -8 and -80.
    Frames(1);
    const float partway = Db("MusicMasterVolume");
    EXPECT_LT(partway, -8);
    EXPECT_GT(partway, -80);
    audio->DoMuteMusic(true); // turned round mid-fade: the new fade starts where the old one stood
    Frames(1);
    // Already above the level read before turning round. A fade that began again from -80 or
    // jumped straight to -8 isn't what the two checks around it describe.
    EXPECT_GT(Db("MusicMasterVolume"), partway);
    // With the frame before, this makes three frames or 0.3 s, enough for the level to settle at
    // exactly -8.
    Frames(2);
    EXPECT_FLOAT_EQ(Db("MusicMasterVolume"), -8);

    audio->DoMuteSound(false);
    Frames(3);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), -80);
    audio->DoMuteSound(true);
    EXPECT_TRUE(Logged("Unmuting sound"));
    Frames(3);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), 0);

    audio->DoMuteSfx(false);
    EXPECT_FLOAT_EQ(Db("SfxVolume"), -80); // at once
    audio->DoMuteSfx(true);
    EXPECT_FLOAT_EQ(Db("SfxVolume"), 0);
}

TEST_F(AudioManagerTest, SessionParametersSetTheMixerAndTheSwitches)
{
    MakeManager();
    session::PlayerSession session;
    session.SoundMuted = true;
    session.MusicMuted = true;
    session.SfxMuted = true;
    // With false as the second argument the levels are set within the call, so they can be read
    // without stepping a frame.
    audio->ApplySessionParameters(&session, false);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), -80);
    EXPECT_FLOAT_EQ(Db("MusicMasterVolume"), -80);
    EXPECT_FLOAT_EQ(Db("SfxVolume"), -80);
    EXPECT_TRUE(audio->SoundMuted() && audio->MusicMuted() && audio->SfxMuted());

    session.SoundMuted = session.MusicMuted = session.SfxMuted = false;
    // With true the switches and the effects level change immediately, but the master and music
    // levels fade. That is why the master still reads -80 until three frames have passed.
    audio->ApplySessionParameters(&session, true);
    EXPECT_FALSE(audio->SoundMuted() || audio->MusicMuted() || audio->SfxMuted());
    EXPECT_FLOAT_EQ(Db("SfxVolume"), 0); // always at once
    EXPECT_FLOAT_EQ(Db("MasterVolume"), -80);
    Frames(3);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), 0);
    EXPECT_FLOAT_EQ(Db("MusicMasterVolume"), -8);

    // Without a mixer there is no level to set. The call must log this and return.
    audio->AudioMixer = nullptr;
    engine::Log::ClearCaptured();
    audio->ApplySessionParameters(&session, false);
    EXPECT_TRUE(Logged("AudioMixer not assigned"));
}

TEST_F(AudioManagerTest, AButtonSoundsAfterItsOwnHandlersAndHonoursTheSwitches)
{
    audio = engine::Node::Create("AudioManager")->AddComponent<AudioManager>();
    audio->Sfx = {{"Click", Clip("Click", 1), 0.7f, false}};
    auto* button = engine::Node::Create("SoundToggle")->AddComponent<engine::Button>();
    PlaySfxOnClick* sound = PlaySfxOnClick::AttachTo(button);
    // Attaching twice returns the component already there, so a button can't end up sounding twice
    // a click.
    EXPECT_EQ(PlaySfxOnClick::AttachTo(button), sound) << "one sound a button";
    bool soundOn = true;
    // Added after the sound component was attached, yet the test expects it to take effect first:
    // the sound has to see the switch as this handler leaves it.
    button->onClick.Add([&] { // the sound switch itself: its handler was there first
        soundOn = !soundOn;
        audio->DoMuteSound(soundOn);
    });
    Frames(1);

    button->Press(); // switched off by this very click: no click heard
    // The first press turns soundOn to false and mutes, so the count has no entry for "Click" at
    // all. The second press turns it back to true, and the effect is counted once.
    EXPECT_EQ(audio->SfxPlayCounts().count("Click"), 0u);
    button->Press(); // switched back on: the click sounds
    EXPECT_EQ(audio->SfxPlayCounts().at("Click"), 1);
    // The source is looked up through the current index, so this check doesn't depend on the size
    // of the pool.
    const int source = audio->CurrentSfxAudioSource();
    EXPECT_EQ(audio->SfxAudioSources[size_t(source)]->clip->name, "Click");
    EXPECT_FLOAT_EQ(audio->SfxAudioSources[size_t(source)]->volume, 0.7f);

    // A copy of the button (a template) sounds once, by its own component.
    engine::Node* copy = engine::Node::Instantiate(*button->node());
    Frames(1);
    copy->GetComponent<engine::Button>()->Press();
    // One more than before. A count of 3 would mean that the copy had sounded twice for a single
    // press.
    EXPECT_EQ(audio->SfxPlayCounts().at("Click"), 2);
}

} // namespace
} // namespace spectrel::audio
