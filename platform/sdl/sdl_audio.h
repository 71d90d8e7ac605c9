#pragma once
// The window's sound: SDL's audio device, opened when something is first to be
// heard and closed again when all falls silent, so that a game without sound
// keeps no audio thread. Where no device can be opened the game plays on
// silently; a driver named in SDL_AUDIODRIVER is SDL's to take.

#include <SDL.h>

#include "platform/audio/mixer.h"
#include "platform/sounds.h"

class SdlAudio {
public:
    SdlAudio() = default;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio() { close(); }

    void playEffect(Effect effect, int volume);
    void playMusic(Music piece, int volume);
    // Closes the device once what played has ended, before the game waits.
    void closeWhenSilent();

private:
    bool open();
    void close();
    static void SDLCALL fill(void* self, Uint8* stream, int length);

    audio::Mixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    // No device could be opened: the game is silent from then on.
    bool unavailable_ = false;
};
