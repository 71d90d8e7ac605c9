#include "state/sound.h"

#include <algorithm>

#include "platform/backend.h"
#include "state/settings.h"

namespace {

// Wanted even while sound is off, so that "S" starts the music of the moment.
Music wantedMusic = Music::None;
// What the back end was last told, so a reset before any sound asks nothing of it.
bool told = false;

int heardVolume() { return settings.soundOn == 1 ? std::clamp(settings.volume, 0, kFullVolume) : 0; }

}  // namespace

void playSound(Effect effect) {
    if (const int volume = heardVolume(); volume > 0) backend().playEffect(effect, volume);
}

void followMusic(Music piece) {
    wantedMusic = piece;
    if (settings.soundOn == 1) applySoundSettings();
}

Music musicOfDepth(int levelNumber) {
    constexpr int kDepthsPerBand = 5, kBands = 5;
    const int band = std::clamp((levelNumber - 1) / kDepthsPerBand, 0, kBands - 1);
    return static_cast<Music>(static_cast<int>(Music::Band1) + band);
}

void applySoundSettings() {
    if (settings.soundOn != 1 && !told) return;
    backend().playMusic(wantedMusic, heardVolume());
    told = true;
}

void resetSound() {
    wantedMusic = Music::None;
    told = false;
}
