#pragma once
// The browser's key map: the text of keys.conf kept in the page's storage and
// edited beside the canvas (key_editor.js); its warnings are shown there.

// Reads the stored map and uses it for every key from now on; the page's
// editor gets the example and the warnings.
void usePageKeyMap();

// After the editor stored a new text: reads it again, before the next key.
void usePageKeyMapIfChanged();
