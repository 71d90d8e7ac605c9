/*
 * Plays effects and looping music by handing sample arrays to the browser's Web Audio graph. The
 * C++ methods decide what is heard and make sure the graph and the buffer exist; the JavaScript
 * functions above them do the playing. Both sides meet in Module.gravemire.audio, where buffers
 * lie under keys such as "effect3". Each sound goes through the same order: graph, samples on
 * first use, resume, play. Module.gravemire itself must exist before any of this runs.
 */
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/synth.h"

namespace {

// clang-format off
// Module.gravemire.audio is the page's audio graph, for the page and its tests:
// effects and music, each a gain, into output, a gain into the speakers.
EM_JS(void, makeAudioGraph, (), {
    const g = Module.gravemire;
    if (g.audio) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    const context = new Context();
    const output = context.createGain();
    output.connect(context.destination);
    const effects = context.createGain();
    effects.connect(output);
    const music = context.createGain();
    music.gain.value = 0;
    music.connect(output);
    g.audio = {context, output, effects, music, buffers: {}, playing: new Set(), piece: 0, source: null,
               wanted: false, effectsStarted: 0};
});

// The samples, 16-bit mono, become the buffer named key.
EM_JS(void, handBuffer, (const char* key, const std::int16_t* samples, int count, int rate), {
    const a = Module.gravemire.audio;
    if (!a) return;
    const buffer = a.context.createBuffer(1, count, rate);
    const data = buffer.getChannelData(0);
    const from = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    for (let i = 0; i < count; ++i) data[i] = from[i] / 32768;
    a.buffers[UTF8ToString(key)] = buffer;
});

EM_JS(void, startAudio, (), {
    const a = Module.gravemire.audio;
    if (!a) return;
    a.wanted = true;
    if (a.context.state !== 'running') a.context.resume().catch(() => {});
});

// A source node can be started only once, so each play makes its own, and overlapping effects mix.
// The playing set lets silenceAudio stop those still sounding.
EM_JS(void, playBuffer, (const char* key, double gain), {
    const a = Module.gravemire.audio;
    if (!a) return;
    const buffer = a.buffers[UTF8ToString(key)];
    if (!buffer) return;
    const source = a.context.createBufferSource();
    source.buffer = buffer;
    const level = a.context.createGain();
    level.gain.value = gain;
    source.connect(level);
    level.connect(a.effects);
    a.playing.add(source);
    source.onended = () => { a.playing.delete(source); level.disconnect(); };
    source.start();
    a.effectsStarted++;
});

// A new piece starts from its beginning; the same one goes on, only its gain glides.
EM_JS(void, loopMusic, (int piece, const char* key, double gain), {
    const a = Module.gravemire.audio;
    if (!a) return;
    if (a.piece !== piece || !a.source) {
        if (a.source) a.source.stop();
        a.source = null;
        // Noted before the buffer lookup; should that fail, source stays null and the next call
        // tries again.
        a.piece = piece;
        const buffer = a.buffers[UTF8ToString(key)];
        if (!buffer) return;
        a.source = a.context.createBufferSource();
        a.source.buffer = buffer;
        a.source.loop = true;
        a.source.connect(a.music);
        a.source.start();
    }
    a.music.gain.setTargetAtTime(gain, a.context.currentTime, 0.01);
});

// Stops effects as well as music. The glide loopMusic scheduled is cancelled first, since it would
// go on driving the gain after the 0 is set; the next piece then rises from silence. With wanted
// false, a later key leaves the context suspended.
EM_JS(void, silenceAudio, (), {
    const a = Module.gravemire.audio;
    if (!a) return;
    a.wanted = false;
    for (const source of a.playing) source.stop();
    a.playing.clear();
    if (a.source) a.source.stop();
    a.source = null;
    a.piece = 0;
    a.music.gain.cancelScheduledValues(0);
    a.music.gain.value = 0;
    a.context.suspend().catch(() => {});
});

EM_JS(void, resumeWanted, (), {
    const a = Module.gravemire.audio;
    if (a && a.wanted && a.context.state !== 'running') a.context.resume().catch(() => {});
});
// clang-format on

std::string keyOf(const char* kind, int id) { return std::string(kind) + std::to_string(id); }

// The vector may be a temporary: handBuffer copies the samples into the audio buffer before it
// returns.
void hand(const std::string& key, const std::vector<std::int16_t>& samples) {
    handBuffer(key.c_str(), samples.data(), static_cast<int>(samples.size()), audio::kSampleRate);
}

}  // namespace

void WebAudio::playEffect(Effect effect, int volume) {
    // Leaves before the graph is made, so a muted effect creates no audio context.
    if (volume <= 0) return;
    makeAudioGraph();
    const int id = static_cast<int>(effect);
    const std::string key = keyOf("effect", id);
    if (!effectHanded_[static_cast<std::size_t>(id)]) {
        hand(key, audio::effectSamples(effect));
        effectHanded_[static_cast<std::size_t>(id)] = true;
    }
    // While the context is still held back its clock stands still, so a source started now is
    // heard once it resumes.
    startAudio();
    playBuffer(key.c_str(), static_cast<double>(volume) / kFullVolume);
}

void WebAudio::playMusic(Music piece, int volume) {
    // Volume 0 drops the piece rather than muting it: turned up again, it starts from its
    // beginning.
    if (piece == Music::None || volume <= 0) {
        silenceAudio();
        return;
    }
    makeAudioGraph();
    const int id = static_cast<int>(piece);
    const std::string key = keyOf("music", id);
    if (!musicHanded_[static_cast<std::size_t>(id)]) {
        hand(key, audio::musicSamples(piece));
        musicHanded_[static_cast<std::size_t>(id)] = true;
    }
    startAudio();
    loopMusic(id, key.c_str(), static_cast<double>(volume) / kFullVolume);
}

void WebAudio::unlock() { resumeWanted(); }
