// The touch controls: a pad of the eight steps (run as a toggle or a long
// press), the help screen's commands grouped as the help groups them, Enter,
// Esc, Backspace, the message history, the second help screen and the device's
// own keyboard; and a tap on the map steps
// toward the tapped cell.
// Every control sends the key text a keyboard would, through the game's
// Module.gravemire.sendKey; shown where the primary pointer is a finger, and
// from the first touch on.
"use strict";
(function () {
  // The pad, row by row: the key's name in the game's key texts (its run key
  // is "Run" before it), the arrow shown and the key's own name.
  const kPad = [
    ["Home", "\u2196", "Home"], ["Up", "\u2191", "Up"], ["PgUp", "\u2197", "PgUp"],
    ["Left", "\u2190", "Left"], null, ["Right", "\u2192", "Right"],
    ["End", "\u2199", "End"], ["Down", "\u2193", "Down"], ["PgDn", "\u2198", "PgDn"],
  ];

  // The help screen's commands in its order, its two columns two groups; Esc
  // (its first line) stands with Enter and Backspace, the arrows are the pad.
  const kCommandGroups = [
    [["+", "Louder"], ["-", "Softer"], ["<", "Climb"], [">", "Descend"], ["?", "Help"], ["b", "Bash"],
     ["c", "Scan"], ["d", "Dodge"], ["g", "Get"], ["i", "Items"], ["o", "Open"], ["p", "Stats"],
     ["s", "Search"], ["t", "Target"], ["v", "Improve"], ["z", "Zap"], ["x", "Map"]],
    [["D", "Disarm"], ["H", "Bars"], ["Q", "Quit"], ["R", "Load"], ["S", "Sound"], ["W", "Save"]],
  ];

  // Step keys by the signs of their column and row steps (rows grow southward).
  const kStepKeys = {"-1,-1": "Home", "0,-1": "Up", "1,-1": "PgUp", "-1,0": "Left", "1,0": "Right",
                     "-1,1": "End", "0,1": "Down", "1,1": "PgDn"};

  // The one of the eight directions nearest to the line from the player's
  // cell to the tapped one, dx columns east and dy rows south: an axis is
  // stepped along unless the line lies within 22.5 degrees of the other axis
  // (a < (sqrt 2 - 1) b, that is (a + b)^2 < 2 b^2, never equal for whole
  // numbers). Null for the player's own cell.
  function stepToward(dx, dy) {
    const ax = Math.abs(dx), ay = Math.abs(dy);
    if (ax === 0 && ay === 0) return null;
    const sum = (ax + ay) * (ax + ay);
    const sx = sum < 2 * ay * ay ? 0 : Math.sign(dx);
    const sy = sum < 2 * ax * ax ? 0 : Math.sign(dy);
    return kStepKeys[`${sx},${sy}`];
  }

  if (typeof module === "object" && module.exports) {
    module.exports = {stepToward, kPad, kCommandGroups};
    return;
  }
  if (!document.getElementById("app")) return;  // no game on this page

  const root = document.documentElement;
  const canvas = document.getElementById("screen");
  const field = document.getElementById("typing");
  const game = () => (window.Module && Module.gravemire) || {};
  const keyText = name => (game().keyTexts || {})[name];
  const send = text => typeof game().sendKey === "function" && text !== undefined && game().sendKey(text);
  let running = false;

  function showControls() { root.classList.add("touch"); }
  if (matchMedia("(pointer: coarse)").matches) showControls();
  addEventListener("pointerdown", event => { if (event.pointerType === "touch") showControls(); }, true);
  addEventListener("touchstart", showControls, {capture: true, passive: true});

  // How long a press of the pad is held to run instead of step.
  const kHoldMs = 500;

  // A control never takes the focus, so the device keyboard stays up while
  // one is pressed; it shows the press for at least a glimpse. held, when
  // given, is what a press held kHoldMs does instead of the action.
  function control(key, word, name, action, held) {
    const button = document.createElement("button");
    button.type = "button";
    button.dataset.control = name;
    button.append(key);
    const small = document.createElement("small");
    small.textContent = word;
    button.append(small);
    let pressedAt = 0, holding = null, wasHeld = false;
    const release = () => {
      clearTimeout(holding);
      setTimeout(() => button.classList.remove("pressed"), Math.max(0, 90 - (performance.now() - pressedAt)));
    };
    button.addEventListener("pointerdown", event => {
      event.preventDefault();
      pressedAt = performance.now();
      button.classList.add("pressed");
      wasHeld = false;
      if (held) {
        clearTimeout(holding);
        holding = setTimeout(() => {
          wasHeld = true;
          held();
        }, kHoldMs);
      }
    });
    for (const type of ["pointerup", "pointercancel", "pointerleave"]) button.addEventListener(type, release);
    button.addEventListener("mousedown", event => event.preventDefault());
    button.addEventListener("contextmenu", event => event.preventDefault());
    button.addEventListener("click", () => {
      if (wasHeld) wasHeld = false;
      else action();
    });
    return button;
  }

  function step(name) { send(keyText(running ? "Run" + name : name)); }

  const pad = document.getElementById("pad");
  for (const cell of kPad) {
    if (cell) {
      pad.append(control(cell[1], cell[2], cell[0], () => step(cell[0]), () => send(keyText("Run" + cell[0]))));
      continue;
    }
    const run = control("\u00bb", "Run", "run", () => {
      running = !running;
      run.setAttribute("aria-pressed", String(running));
    });
    run.setAttribute("aria-pressed", "false");
    pad.append(run);
  }
  pad.append(control("Esc", "Back", "Esc", () => send(keyText("Esc"))));
  pad.append(control("\u232b", "Erase", "Backspace", () => send(keyText("Backspace"))));
  const typing = control("\u2328", "Type", "type", () => {
    if (document.activeElement === field) {
      canvas.focus();
    } else {
      restField();
      field.focus();
    }
  });
  pad.append(typing);
  // The message history and the second help screen, which a keyboard reaches by Ctrl+P and F1.
  pad.append(control("\u2261", "Log", "History", () => send(keyText("History"))));
  pad.append(control("F1", "More", "F1", () => send(keyText("F1"))));
  pad.append(control("\u23ce", "Enter", "Enter", () => send(keyText("Enter"))));

  // Q ends the game at once: a stray tap must not.
  const ask = document.getElementById("ask");
  document.getElementById("ask-quit").addEventListener("click", () => {
    ask.hidden = true;
    send("Q");
  });
  document.getElementById("ask-stay").addEventListener("click", () => { ask.hidden = true; });

  const commands = document.getElementById("commands");
  for (const rows of kCommandGroups) {
    const group = document.createElement("div");
    group.className = "group";
    for (const [key, word] of rows)
      group.append(control(key, word, key, key === "Q" ? () => { ask.hidden = false; } : () => send(key)));
    commands.append(group);
  }

  // The field holds one space at rest: what is typed comes after it, and a
  // Backspace of the device keyboard takes it away.
  const kRest = " ";
  function restField() {
    field.value = kRest;
    field.setSelectionRange(kRest.length, kRest.length);
  }
  field.addEventListener("input", () => {
    const value = field.value;
    if (value.startsWith(kRest)) {
      const typed = game().sendTyped;
      if (typeof typed === "function") for (const c of value.slice(kRest.length)) typed(c);
    } else {
      for (let i = value.length; i < kRest.length; ++i) send(keyText("Backspace"));
    }
    restField();
  });
  field.addEventListener("focus", () => typing.setAttribute("aria-pressed", "true"));
  field.addEventListener("blur", () => typing.setAttribute("aria-pressed", "false"));

  // A finger held on the picture is no request to save it.
  canvas.addEventListener("contextmenu", event => {
    if (root.classList.contains("touch")) event.preventDefault();
  });

  // A tap on the map while the game waits for a command there.
  canvas.addEventListener("click", event => {
    const view = game().mapView;
    if (!root.classList.contains("touch") || !view) return;
    const box = canvas.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) * 80 / box.width) + 1;
    const row = Math.floor((event.clientY - box.top) * 60 / box.height) + 1;
    if (row < 1 || row > view.rows || column < 1 || column > 80) return;
    const name = stepToward(column - view.column, row - view.row);
    if (name) step(name);
  });
})();
