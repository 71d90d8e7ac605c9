#include "platform/sdl/sdl_audio.h"

#include <span>

#include "platform/audio/synth.h"

namespace {

// A device buffer this short keeps an effect within a few hundredths of a
// second of its key.
constexpr Uint16 kBufferSamples = 256;

class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

void SdlAudio::playEffect(Effect effect, int volume) {
    if (volume <= 0) return;
    mixer_.prepare(effect);
    if (!open()) return;
    const DeviceLock lock(device_);
    mixer_.play(effect, volume);
}

void SdlAudio::playMusic(Music piece, int volume) {
    if (piece == Music::None || volume <= 0) {
        if (device_ != 0) {
            const DeviceLock lock(device_);
            mixer_.setMusic(Music::None, 0);
        }
        close();
        return;
    }
    // The synthesis runs outside the lock, so the device never waits for it.
    mixer_.prepare(piece);
    if (!open()) return;
    const DeviceLock lock(device_);
    mixer_.setMusic(piece, volume);
}

void SdlAudio::closeWhenSilent() {
    if (device_ == 0) return;
    bool silent = false;
    {
        const DeviceLock lock(device_);
        silent = mixer_.silent();
    }
    if (silent) close();
}

bool SdlAudio::open() {
    if (device_ != 0) return true;
    if (unavailable_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        unavailable_ = true;
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = audio::kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &SdlAudio::fill;
    wanted.userdata = this;
    // SDL converts to whatever the device plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unavailable_ = true;
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    // Nothing of the audio system stays behind to wake the idle game.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->mixer_.mix(std::span(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2));
}
