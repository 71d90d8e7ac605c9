#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace audio {
namespace {

enum class Wave : std::uint8_t { Rest, Square, Triangle, Sine, Noise };

// A tone gliding from one pitch to another; for noise the pitch is how often
// the noise changes, so a falling one dulls.
struct Note {
    Wave wave = Wave::Rest;
    float fromHz = 0;
    float toHz = 0;
    int ms = 0;
    float gain = 1;
};

struct EffectRow {
    Effect effect;
    std::array<Note, 4> notes;  // played one after the other
};

constexpr Wave Sq = Wave::Square, Tri = Wave::Triangle, Sin = Wave::Sine, Noi = Wave::Noise;

// One family of sounds: short, square and triangle tones, noise for blows and wood.
constexpr std::array<EffectRow, kEffectCount> kEffects{{
    {Effect::Hit, {{{Noi, 2400, 500, 70, 1}, {Sq, 160, 90, 50, 0.6f}}}},
    {Effect::Miss, {{{Noi, 500, 2600, 110, 0.45f}}}},
    {Effect::Hurt, {{{Sq, 320, 120, 150, 0.8f}, {Noi, 900, 300, 60, 0.5f}}}},
    {Effect::Kill, {{{Sq, 440, 110, 90, 0.8f}, {Noi, 1400, 200, 170, 0.8f}}}},
    {Effect::Shot, {{{Tri, 1500, 450, 120, 0.9f}}}},
    {Effect::Zap, {{{Sq, 900, 1900, 70, 0.6f}, {Sq, 1900, 500, 140, 0.6f}}}},
    {Effect::DoorOpen, {{{Tri, 170, 230, 130, 0.9f}, {Noi, 900, 300, 50, 0.4f}}}},
    {Effect::DoorBash, {{{Noi, 600, 120, 190, 1}, {Tri, 90, 60, 80, 0.7f}}}},
    {Effect::Trap, {{{Sq, 150, 70, 90, 0.8f}, {Noi, 3200, 700, 170, 0.9f}}}},
    {Effect::Found, {{{Sin, 660, 660, 80, 0.8f}, {Sin, 990, 990, 150, 0.8f}}}},
    {Effect::StairsDown, {{{Tri, 523, 523, 110, 0.8f}, {Tri, 392, 392, 110, 0.8f}, {Tri, 262, 250, 200, 0.8f}}}},
    {Effect::StairsUp, {{{Tri, 262, 262, 110, 0.8f}, {Tri, 392, 392, 110, 0.8f}, {Tri, 523, 530, 200, 0.8f}}}},
    {Effect::PickUp, {{{Sin, 880, 1320, 80, 0.8f}}}},
    {Effect::Drop, {{{Tri, 330, 200, 100, 0.8f}}}},
    {Effect::Drink, {{{Sin, 400, 700, 60, 0.7f}, {Sin, 500, 900, 60, 0.7f}, {Sin, 600, 1100, 70, 0.7f}}}},
    {Effect::Eat, {{{Noi, 900, 700, 45, 0.6f}, {Wave::Rest, 0, 0, 50, 0}, {Noi, 900, 600, 45, 0.6f}}}},
    {Effect::Read, {{{Noi, 5000, 2500, 60, 0.3f}, {Sin, 784, 784, 170, 0.7f}}}},
    {Effect::Wear, {{{Sq, 200, 260, 60, 0.6f}, {Tri, 520, 520, 90, 0.7f}}}},
    {Effect::Purchase, {{{Sq, 660, 660, 70, 0.6f}, {Sq, 880, 880, 70, 0.6f}, {Sq, 1320, 1320, 170, 0.6f}}}},
    {Effect::Death,
     {{{Tri, 392, 392, 260, 1}, {Tri, 370, 370, 260, 1}, {Tri, 349, 349, 260, 1}, {Tri, 262, 196, 800, 1}}}},
    {Effect::Victory,
     {{{Sq, 523, 523, 150, 0.7f}, {Sq, 659, 659, 150, 0.7f}, {Sq, 784, 784, 150, 0.7f}, {Sq, 1046, 1046, 600, 0.7f}}}},
}};
static_assert([] {
    for (std::size_t i = 0; i < kEffects.size(); ++i)
        if (static_cast<std::size_t>(kEffects[i].effect) != i) return false;
    return true;
}());

// The noise's own generator: the game's random numbers are the game's.
struct Noise {
    std::uint32_t state = 0x2545F491u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

constexpr float kTwoPi = 6.28318530718f;

// One oscillator step at phase in [0, 1).
float waveAt(Wave wave, float phase) {
    switch (wave) {
        case Wave::Square: return phase < 0.5f ? 0.6f : -0.6f;  // as loud to the ear as the triangle
        case Wave::Triangle: return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
        case Wave::Sine: return std::sin(kTwoPi * phase);
        default: return 0;
    }
}

// Adds the note into out from start on, wrapping round its end when loop is
// set. A quick rise and a falling tail, so that no note clicks at either end;
// every step is a sum, and each wave its own loop, as the music is millions of
// samples of notes.
template <Wave W>
void addWave(std::vector<float>& out, std::size_t start, const Note& note, float gain, bool loop, Noise& noise) {
    const std::size_t length = static_cast<std::size_t>(note.ms) * kSampleRate / 1000;
    const std::size_t attack = std::min<std::size_t>(length / 4, kSampleRate / 400 + 1);
    const float rise = 1.0f / static_cast<float>(attack), fall = 1.0f / static_cast<float>(length - attack);
    float step = note.fromHz / kSampleRate;
    const float glide = (note.toHz - note.fromHz) / kSampleRate / static_cast<float>(length);
    const float level = note.gain * gain;
    float phase = 0, held = noise.next(), rising = 0, left = 1;
    std::size_t at = start % out.size();
    for (std::size_t i = 0; i < length; ++i) {
        phase += step;
        step += glide;
        if (phase >= 1) {
            phase -= std::floor(phase);
            if constexpr (W == Wave::Noise) held = noise.next();  // a new value at each turn of the "pitch"
        }
        float v;
        if constexpr (W == Wave::Noise) {
            v = held;
        } else {
            v = waveAt(W, phase);
        }
        float shape;
        if (i < attack) {
            shape = rising;
            rising += rise;
        } else {
            shape = left * left;
            left -= fall;
        }
        out[at] += v * shape * level;
        if (++at == out.size()) {
            if (!loop) break;
            at = 0;
        }
    }
}

void addNote(std::vector<float>& out, std::size_t start, const Note& note, float gain, bool loop, Noise& noise) {
    const std::size_t length = static_cast<std::size_t>(note.ms) * kSampleRate / 1000;
    if (length < 2 || out.empty() || (!loop && start >= out.size())) return;
    switch (note.wave) {
        case Wave::Square: addWave<Wave::Square>(out, start, note, gain, loop, noise); break;
        case Wave::Triangle: addWave<Wave::Triangle>(out, start, note, gain, loop, noise); break;
        case Wave::Sine: addWave<Wave::Sine>(out, start, note, gain, loop, noise); break;
        case Wave::Noise: addWave<Wave::Noise>(out, start, note, gain, loop, noise); break;
        case Wave::Rest: break;
    }
}

// Normalised, the loudest sample is peak of full scale; else a sample of 1 is.
std::vector<std::int16_t> toSamples(const std::vector<float>& mix, double peak, bool normalised) {
    std::vector<std::int16_t> out(mix.size());
    float loudest = 1;
    if (normalised) {
        loudest = 0;
        for (const float v : mix) loudest = std::max(loudest, std::abs(v));
        if (loudest == 0) return out;
    }
    const double scale = peak * 32767.0 / loudest;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const double v = std::clamp(mix[i], -loudest, loudest) * scale;
        out[i] = static_cast<std::int16_t>(v < 0 ? v - 0.5 : v + 0.5);
    }
    return out;
}

// ---- music ----

struct PieceRow {
    Music piece;
    float rootHz;
    std::array<int, 7> scale;  // semitones above the root
    int beatsPerMinute;
    std::array<int, 8> chords;  // the scale step each bar's chord stands on
    std::uint32_t tune;         // picks the melody
};

constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10}, kDorian{0, 2, 3, 5, 7, 9, 10},
    kPhrygian{0, 1, 3, 5, 7, 8, 10}, kMajor{0, 2, 4, 5, 7, 9, 11};

// Deeper bands sit lower and slower, in darker modes.
constexpr std::array<PieceRow, kMusicCount - 1> kPieces{{
    {Music::Title, 220.0f, kMajor, 84, {0, 5, 3, 4, 0, 5, 3, 4}, 11},
    {Music::Band1, 196.0f, kDorian, 80, {0, 3, 0, 4, 0, 3, 6, 4}, 23},
    {Music::Band2, 174.6f, kMinor, 76, {0, 5, 3, 4, 0, 5, 6, 4}, 37},
    {Music::Band3, 164.8f, kMinor, 72, {0, 3, 5, 4, 0, 1, 5, 4}, 41},
    {Music::Band4, 146.8f, kPhrygian, 66, {0, 1, 0, 6, 0, 1, 3, 1}, 53},
    {Music::Band5, 130.8f, kPhrygian, 60, {0, 1, 4, 1, 0, 6, 5, 1}, 67},
}};

float stepHz(const PieceRow& row, int step) {
    const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
    const int semitones = 12 * octave + row.scale[static_cast<std::size_t>(step - 7 * octave)];
    return row.rootHz * std::exp2(static_cast<float>(semitones) / 12.0f);
}

std::vector<float> renderPiece(const PieceRow& row) {
    constexpr int kBeatsPerBar = 4;
    const std::size_t beat = static_cast<std::size_t>(kSampleRate) * 60 / static_cast<std::size_t>(row.beatsPerMinute);
    const std::size_t bar = beat * kBeatsPerBar;
    std::vector<float> mix(bar * row.chords.size(), 0.0f);
    Noise noise;
    Noise tune{row.tune * 2654435761u};
    const int beatMs = 60'000 / row.beatsPerMinute;
    int melody = 7;  // the step of the melody, an octave above the root
    for (std::size_t b = 0; b < row.chords.size(); ++b) {
        const int chord = row.chords[b];
        const std::size_t at = b * bar;
        // A slow chord under everything, its tail running into the next bar.
        for (const int third : {0, 2, 4})
            addNote(mix, at,
                    {Wave::Triangle, stepHz(row, chord + third - 7), stepHz(row, chord + third - 7),
                     beatMs * kBeatsPerBar * 5 / 4, 0.16f},
                    1, true, noise);
        // The bass on the first and third beats.
        for (const int onBeat : {0, 2})
            addNote(mix, at + beat * static_cast<std::size_t>(onBeat),
                    {Wave::Triangle, stepHz(row, chord - 14), stepHz(row, chord - 14), beatMs * 2, 0.32f}, 1, true,
                    noise);
        // A wandering melody near the chord, some beats left empty.
        for (int n = 0; n < kBeatsPerBar; ++n) {
            const float r = tune.next();
            if (r > 0.55f) continue;
            melody += r < -0.5f ? -2 : r < -0.1f ? -1 : r < 0.2f ? 1 : 2;
            melody = std::clamp(melody, chord + 3, chord + 11);
            addNote(mix, at + beat * static_cast<std::size_t>(n),
                    {Wave::Triangle, stepHz(row, melody), stepHz(row, melody), beatMs * 3 / 2, 0.26f}, 1, true, noise);
        }
    }
    return mix;
}

}  // namespace

std::vector<std::int16_t> effectSamples(Effect effect) {
    const EffectRow& row = kEffects[static_cast<std::size_t>(effect)];
    std::size_t length = 0;
    for (const Note& n : row.notes) length += static_cast<std::size_t>(n.ms) * kSampleRate / 1000;
    std::vector<float> mix(length, 0.0f);
    Noise noise;
    std::size_t at = 0;
    for (const Note& n : row.notes) {
        addNote(mix, at, n, 1, false, noise);
        at += static_cast<std::size_t>(n.ms) * kSampleRate / 1000;
    }
    return toSamples(mix, kEffectPeak, false);
}

std::vector<std::int16_t> musicSamples(Music piece) {
    const auto row = std::ranges::find(kPieces, piece, &PieceRow::piece);
    if (row == kPieces.end()) return {};
    return toSamples(renderPiece(*row), kMusicPeak, true);
}

}  // namespace audio
