#pragma once
// The page's sound through Web Audio: the game's own samples handed over once
// each as audio buffers, effects and a looping piece of music through their own
// gains into one output. The context is made when sound is first wanted and
// suspended whenever all is silent, so an idle page plays nothing; a key of the
// page resumes it where the browser held it back until one was pressed.

#include <array>

#include "platform/sounds.h"

class WebAudio {
public:
    void playEffect(Effect effect, int volume);
    void playMusic(Music piece, int volume);
    // From inside a key's own event, where a browser lets a page start its sound.
    static void unlock();

private:
    std::array<bool, kEffectCount> effectHanded_{};
    std::array<bool, kMusicCount> musicHanded_{};
};
