#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/synth.h"

namespace {

using audio::kSampleRate;
using audio::Mixer;

std::vector<std::int16_t> mixed(Mixer& mixer, std::size_t count) {
    std::vector<std::int16_t> out(count, 12345);
    mixer.mix(out);
    return out;
}

int peakOf(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    return peak;
}

double rmsOf(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (const std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace

// Every effect is heard and short; at full volume over the music none clips.
TEST(Synth, EveryEffectIsShortAudibleAndClearOfClipping) {
    for (int e = 0; e < kEffectCount; ++e) {
        const std::vector<std::int16_t> samples = audio::effectSamples(static_cast<Effect>(e));
        SCOPED_TRACE(e);
        EXPECT_GT(samples.size(), std::size_t{kSampleRate} / 20);
        EXPECT_LT(samples.size(), std::size_t{kSampleRate} * 2);
        EXPECT_GT(peakOf(samples), 32767 * audio::kEffectPeak / 4);
        EXPECT_LE(peakOf(samples), std::lround(32767 * audio::kEffectPeak));
        EXPECT_LT(std::abs(int{samples.back()}), 200) << "ends in a click";
    }
    EXPECT_LT(audio::kEffectPeak + audio::kMusicPeak, 1.0);
}

// Each piece is its own, long enough not to tire, and loops without a click.
TEST(Synth, EachPieceLoopsSeamlessly) {
    std::vector<std::vector<std::int16_t>> pieces;
    for (int m = static_cast<int>(Music::Title); m < kMusicCount; ++m) {
        SCOPED_TRACE(m);
        const std::vector<std::int16_t> loop = audio::musicSamples(static_cast<Music>(m));
        ASSERT_GT(loop.size(), std::size_t{kSampleRate} * 10);
        EXPECT_EQ(peakOf(loop), std::lround(32767 * audio::kMusicPeak));
        // The step from the last sample to the first is no bigger than the steps inside.
        int largestStep = 0;
        for (std::size_t i = 1; i < loop.size(); ++i)
            largestStep = std::max(largestStep, std::abs(loop[i] - loop[i - 1]));
        EXPECT_LE(std::abs(loop.front() - loop.back()), largestStep);
        for (const std::vector<std::int16_t>& other : pieces) EXPECT_NE(other, loop);
        pieces.push_back(loop);
    }
    EXPECT_TRUE(audio::musicSamples(Music::None).empty());
}

TEST(Mixer, EffectsScaleWithTheVolumeAndEnd) {
    Mixer mixer;
    mixer.prepare(Effect::Hit);
    EXPECT_TRUE(mixer.silent());
    EXPECT_EQ(peakOf(mixed(mixer, 100)), 0) << "silence before anything plays";
    const std::vector<std::int16_t> alone = audio::effectSamples(Effect::Hit);

    for (const int volume : {256, 128, 64, 2}) {
        SCOPED_TRACE(volume);
        mixer.play(Effect::Hit, volume);
        EXPECT_FALSE(mixer.silent());
        const std::vector<std::int16_t> out = mixed(mixer, alone.size());
        for (std::size_t i = 0; i < out.size(); i += 97) EXPECT_EQ(out[i], alone[i] * volume / 256);
        EXPECT_TRUE(mixer.silent()) << "the voice leaves at its end";
        EXPECT_EQ(peakOf(mixed(mixer, 100)), 0);
    }
    mixer.play(Effect::Hit, 0);
    EXPECT_TRUE(mixer.silent()) << "volume 0 plays nothing";
}

// Sounds over each other add up; where they would pass full scale they stop at it.
TEST(Mixer, ManyEffectsAtOnceStopAtFullScale) {
    Mixer mixer;
    mixer.prepare(Effect::DoorBash);
    for (int i = 0; i < 20; ++i) mixer.play(Effect::DoorBash, 256);
    const std::vector<std::int16_t> out = mixed(mixer, 2000);
    EXPECT_EQ(peakOf(out), 32767);
}

// A volume change reaches the music within a tenth of a second; 0 silences at once.
TEST(Mixer, MusicFollowsTheVolumeQuicklyAndStopsAtOnce) {
    Mixer mixer;
    mixer.prepare(Music::Band3);
    mixer.setMusic(Music::Band3, 256);
    const double loud = rmsOf(mixed(mixer, kSampleRate));
    EXPECT_GT(loud, 500);
    mixer.setMusic(Music::Band3, 64);
    mixed(mixer, kSampleRate / 10);
    const double soft = rmsOf(mixed(mixer, kSampleRate));
    EXPECT_NEAR(soft / loud, 0.25, 0.1);
    mixer.prepare(Effect::Kill);
    mixer.play(Effect::Kill, 256);
    mixer.setMusic(Music::Band3, 0);
    EXPECT_TRUE(mixer.silent());
    EXPECT_EQ(peakOf(mixed(mixer, 100)), 0);
}

// The music plays round its loop, and an unprepared piece stays silent.
TEST(Mixer, MusicLoopsAndAnUnpreparedPieceIsSilent) {
    Mixer mixer;
    mixer.setMusic(Music::Band1, 256);
    EXPECT_TRUE(mixer.silent());
    mixer.prepare(Music::Band1);
    mixer.setMusic(Music::Band1, 256);
    const std::size_t length = audio::musicSamples(Music::Band1).size();
    mixed(mixer, length);
    EXPECT_GT(rmsOf(mixed(mixer, kSampleRate)), 500) << "the second turn of the loop";
    EXPECT_FALSE(mixer.silent());
}
