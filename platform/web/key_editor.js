// The key map's editor beside the canvas: the same text as keys.conf on the
// desktop, kept in the page's storage. The game reads it at the start and again
// before the next key after "Apply", and names the lines it left out here.
"use strict";
(function () {
  const box = document.getElementById("key-map");
  if (!box) return;
  const storageKey = "gravemire.keys";
  // Without a game there are no keys to choose.
  if (typeof WebAssembly !== "object" || typeof Module !== "object" || !Module.gravemire) {
    box.remove();
    return;
  }
  const g = Module.gravemire;
  let applied = false;

  const style = document.createElement("style");
  style.textContent = `
    #key-map { position: fixed; top: 0.5em; right: 0.5em; z-index: 1; font: 13px sans-serif; color: #ccc; }
    #key-map summary { cursor: pointer; opacity: 0.6; text-align: right; }
    #key-map[open] summary, #key-map summary:hover { opacity: 1; }
    #key-map .panel { margin-top: 0.4em; padding: 0.6em; background: #111e; border: 1px solid #444; }
    #key-map textarea { display: block; width: 34em; max-width: 80vw; height: 22em; max-height: 60vh;
                        font: 12px monospace; background: #000; color: #ddd; border: 1px solid #555; }
    #key-map .warnings { margin: 0.4em 0 0; white-space: pre-wrap; color: #f96; font: 12px monospace; }
    #key-map button { margin: 0.4em 0.4em 0 0; font: inherit; }`;
  document.head.appendChild(style);

  const details = document.createElement("details");
  details.id = "key-map";
  details.innerHTML = `<summary>Keys</summary><div class="panel">
    <textarea spellcheck="false" aria-label="Key map, lines KEY = KEYTEXT"></textarea>
    <button type="button" data-do="apply">Apply</button><button type="button" data-do="example">Example</button>
    <pre class="warnings" aria-live="polite"></pre></div>`;
  box.replaceWith(details);
  const text = details.querySelector("textarea");
  const warnings = details.querySelector(".warnings");

  function stored() {
    try {
      return localStorage.getItem(storageKey);
    } catch (e) {
      return null;
    }
  }
  text.value = stored() || "";

  // What the game reports: its example, for an empty map, and the lines it left out.
  g.onKeyMap = function () {
    if (!text.value && g.keyMapExample) text.value = g.keyMapExample;
    warnings.textContent = g.keyMapWarnings || (applied ? "Applied." : "");
  };
  if (g.keyMapExample !== undefined) g.onKeyMap();

  // Typing here is text, not the game's keys (the game listens on the whole page).
  for (const type of ["keydown", "keypress", "keyup"])
    details.addEventListener(type, event => event.stopPropagation());

  details.addEventListener("click", event => {
    const what = event.target.dataset && event.target.dataset.do;
    if (what === "example") {
      text.value = g.keyMapExample || "";
    } else if (what === "apply") {
      try {
        localStorage.setItem(storageKey, text.value);
      } catch (e) {
        warnings.textContent = "This browser keeps no storage for the page: the key map cannot be kept.";
        return;
      }
      g.keyMapChanged = true;
      applied = true;
      warnings.textContent = "Applied from the next key.";
      // A game waiting for a key reads the map at once, and says what it left out.
      const wake = g.wake;
      g.wake = null;
      if (wake) wake();
      const canvas = document.getElementById("screen");
      if (canvas) canvas.focus();
    }
  });
})();
