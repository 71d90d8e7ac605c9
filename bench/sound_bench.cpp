// What the sound costs the game: making a piece of music and an effect (done
// once each, when sound is switched on or a piece is first wanted), and mixing
// a second of effects over the music, which the audio device asks for while
// sound is on.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/synth.h"

namespace {

void BM_MusicSynthesis(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(audio::musicSamples(Music::Band5).data());
}
BENCHMARK(BM_MusicSynthesis)->Unit(benchmark::kMillisecond);

void BM_AllEffectsSynthesis(benchmark::State& state) {
    for (auto _ : state)
        for (int e = 0; e < kEffectCount; ++e)
            benchmark::DoNotOptimize(audio::effectSamples(static_cast<Effect>(e)).data());
}
BENCHMARK(BM_AllEffectsSynthesis)->Unit(benchmark::kMillisecond);

// A second of music with a blow every tenth of a second over it, in the
// device's buffers of 256 samples.
void BM_MixOneSecond(benchmark::State& state) {
    audio::Mixer mixer;
    mixer.prepare(Music::Band1);
    mixer.prepare(Effect::Hit);
    mixer.setMusic(Music::Band1, 200);
    std::vector<std::int16_t> buffer(256);
    for (auto _ : state) {
        for (int block = 0; block < audio::kSampleRate / 256; ++block) {
            if (block % 9 == 0) mixer.play(Effect::Hit, 200);
            mixer.mix(buffer);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
