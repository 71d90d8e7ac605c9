/*
 * Sums the running effects and one looping piece into each output sample. prepare fills the sample
 * buffers that play and setMusic rely on, and a sound without samples is not started. Voices hold
 * pointers into those buffers, which stay valid because a filled buffer is not rendered again.
 */
#include "platform/audio/mixer.h"

#include <algorithm>

#include "platform/audio/synth.h"

namespace audio {

void Mixer::prepare(Effect effect) {
    std::vector<std::int16_t>& samples = effects_[static_cast<std::size_t>(effect)];
    if (samples.empty()) samples = effectSamples(effect);
}

void Mixer::prepare(Music piece) {
    if (piece == Music::None) return;
    std::vector<std::int16_t>& samples = music_[static_cast<std::size_t>(piece)];
    if (samples.empty()) samples = musicSamples(piece);
}

void Mixer::play(Effect effect, int volume) {
    const std::vector<std::int16_t>& samples = effects_[static_cast<std::size_t>(effect)];
    if (samples.empty() || volume <= 0) return;
    // A full mixer gives way to the new sound: the oldest voice stops.
    if (voiceCount_ == kMaxVoices) {
        // Voices stand in order of starting, so the oldest is at the front and the rest move down
        // one.
        std::move(voices_.begin() + 1, voices_.end(), voices_.begin());
        --voiceCount_;
    }
    voices_[voiceCount_++] = Voice{&samples, 0, std::min(volume, kFullVolume)};
}

void Mixer::setMusic(Music piece, int volume) {
    if (piece == Music::None || volume <= 0) {
        voiceCount_ = 0;
        piece_ = Music::None;
        musicVolume_ = 0;
        musicGain_ = 0;
        return;
    }
    // The same piece skips this block and keeps its position and gain, so only the target volume
    // changes.
    if (piece != piece_ || music_[static_cast<std::size_t>(piece)].empty()) {
        piece_ = music_[static_cast<std::size_t>(piece)].empty() ? Music::None : piece;
        musicAt_ = 0;
        musicGain_ = 0;  // a new piece fades in
    }
    musicVolume_ = std::min(volume, kFullVolume);
}

bool Mixer::silent() const { return voiceCount_ == 0 && piece_ == Music::None; }

void Mixer::mix(std::span<std::int16_t> out) {
    const std::vector<std::int16_t>* music =
        piece_ == Music::None ? nullptr : &music_[static_cast<std::size_t>(piece_)];
    const float target = static_cast<float>(musicVolume_) / kFullVolume;
    // A full swing from 0 to 1 takes 441 samples, 20 ms at 22050 a second; min and max stop the
    // gain at the target.
    const float glide = 1.0f / kGlideSamples;
    for (std::int16_t& sample : out) {
        int sum = 0;
        if (music != nullptr) {
            musicGain_ =
                musicGain_ < target ? std::min(target, musicGain_ + glide) : std::max(target, musicGain_ - glide);
            sum += static_cast<int>(static_cast<float>((*music)[musicAt_]) * musicGain_);
            if (++musicAt_ == music->size()) musicAt_ = 0;
        }
        for (std::size_t v = 0; v < voiceCount_; ++v) {
            const Voice& voice = voices_[v];
            // Multiplying comes first, as volume / kFullVolume alone would be 0 for anything below
            // full volume.
            sum += (*voice.samples)[voice.at] * voice.volume / kFullVolume;
        }
        // The sum is limited while still an int: 40000 becomes 32767, where a bare narrowing would
        // wrap to -25536.
        sample = static_cast<std::int16_t>(std::clamp(sum, -32767, 32767));
        // Voices at their end leave, the later ones moving up.
        std::size_t kept = 0;
        for (std::size_t v = 0; v < voiceCount_; ++v) {
            Voice voice = voices_[v];
            // kept never passes v, so a voice is not overwritten before it has been read.
            if (++voice.at < voice.samples->size()) voices_[kept++] = voice;
        }
        voiceCount_ = kept;
    }
}

}  // namespace audio
