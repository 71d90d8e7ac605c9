#pragma once
// Effects over a looping piece of music, mixed into 16-bit mono samples.
//
// A back end whose device pulls samples on a thread of its own calls mix()
// there and everything else on the game's thread, with the device locked
// around them; prepare() renders without the lock, so the device never waits
// for the synthesis.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/sounds.h"

namespace audio {

class Mixer {
public:
    // Renders the sounds play and setMusic will need, once each.
    void prepare(Effect effect);
    void prepare(Music piece);

    // After prepare: the effect from its start at volume (1 to kFullVolume).
    void play(Effect effect, int volume);
    // After prepare: the piece from now on at volume, a piece already playing
    // going on where it is. None or volume 0 stops everything at once.
    void setMusic(Music piece, int volume);

    // Nothing is playing, nor will until play or setMusic.
    bool silent() const;

    void mix(std::span<std::int16_t> out);

    // Samples of a volume change in which the music glides to its new loudness.
    static constexpr int kGlideSamples = 441;
    static constexpr std::size_t kMaxVoices = 8;

private:
    struct Voice {
        const std::vector<std::int16_t>* samples;
        std::size_t at;
        int volume;
    };

    std::array<std::vector<std::int16_t>, kEffectCount> effects_;
    std::array<std::vector<std::int16_t>, kMusicCount> music_;
    std::array<Voice, kMaxVoices> voices_{};
    std::size_t voiceCount_ = 0;
    Music piece_ = Music::None;
    std::size_t musicAt_ = 0;
    int musicVolume_ = 0;
    float musicGain_ = 0;  // the music's loudness now, gliding to musicVolume_
};

}  // namespace audio
