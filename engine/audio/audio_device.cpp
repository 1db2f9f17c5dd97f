#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

namespace {

enum class State { Closed, Open, Silent };
State state = State::Closed;
int frequency = 0;
int channels = 0;
int bytesPerFrame = 0;
int generation = 0;
bool weInitedAudio = false;

} // namespace

void AudioClipsReleaseChunks(); // audio_clip.cpp: frees every decoded chunk before the mixer goes away
void AudioSourcesForgetChannels(); // audio_source.cpp

bool AudioDevice::Open(bool headless)
{
    if (state != State::Closed) return state == State::Open;
    if (headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: cannot open the sound output (") + SDL_GetError() +
                         "); continuing without sound");
            state = State::Silent;
            return false;
        }
        weInitedAudio = true;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("Audio: cannot open the sound output (") + Mix_GetError() +
                     "); continuing without sound");
        if (weInitedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        weInitedAudio = false;
        state = State::Silent;
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    bytesPerFrame = int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    Mix_AllocateChannels(ChannelCount);
    ++generation;
    state = State::Open;
    return true;
}

void AudioDevice::Close()
{
    if (state == State::Open) {
        AudioSourcesForgetChannels();
        AudioClipsReleaseChunks();
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (weInitedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    weInitedAudio = false;
    state = State::Closed;
    frequency = channels = bytesPerFrame = 0;
}

bool AudioDevice::IsOpen()
{
    return state == State::Open;
}

bool AudioDevice::IsSilent()
{
    return state == State::Silent;
}

int AudioDevice::Frequency()
{
    return frequency;
}

int AudioDevice::Channels()
{
    return channels;
}

int AudioDevice::BytesPerFrame()
{
    return bytesPerFrame;
}

int AudioDevice::Generation()
{
    return generation;
}

} // namespace engine
