#pragma once
// Attributes, skills and the values derived from them.

void rollCharacter();
void recomputeMaxHitPoints();
int skillGain(int value);
void raiseDexteritySkills();
void raiseAgilitySkills();
void raiseIntelligenceSkills();
