#pragma once
// What lies under the player's feet, announced with every render: coins and
// quest items are picked up and paid out, staircases are named.

void announceCell();
// The main screen drawn, the player's cell announced onto it, and shown.
void renderScreen();
// Sight worked out afresh, then the main screen rendered.
void refreshView();
