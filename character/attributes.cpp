#include "character/attributes.h"

void rollCharacter() {}
void recomputeMaxHitPoints() {}
int skillGain(int) { return 0; }
void raiseDexteritySkills() {}
void raiseAgilitySkills() {}
void raiseIntelligenceSkills() {}
