#pragma once
// The game's sounds, made here from a few oscillators: no sample files. Mono
// 16-bit samples at kSampleRate.

#include <cstdint>
#include <vector>

#include "platform/sounds.h"

namespace audio {

inline constexpr int kSampleRate = 22050;
// The loudest sample of an effect and of the music at full volume, as parts of
// full scale: an effect over the music stays clear of clipping.
inline constexpr double kEffectPeak = 0.5;
inline constexpr double kMusicPeak = 0.22;

std::vector<std::int16_t> effectSamples(Effect effect);
// One turn of the piece's loop: its last sample runs on into its first.
std::vector<std::int16_t> musicSamples(Music piece);

}  // namespace audio
