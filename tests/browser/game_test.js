// The web build in a real browser (Debian's chromium, headless): the same seed
// and keys draw the same picture as gravemire-run, a save survives a reload,
// no key of the game reaches the page, and the end of a game offers a new one.
//
//   node game_test.js SITE RUNNER CASE...
//   CASE: pictures save_reload save_fails keys_stay window_and_title ends ended_needs_a_new_key key_map
//         no_webassembly
"use strict";

const assert = require("assert");
const fs = require("fs");
const path = require("path");
const h = require("./harness");

const [site, runnerArgument, ...cases] = process.argv.slice(2);
const runner = path.resolve(runnerArgument || "");
const kGolden = path.join(__dirname, "..", "golden");

// The keys of a golden script, and the seed its first line names.
function golden(name) {
  const text = fs.readFileSync(path.join(kGolden, `${name}.keys`), "utf8");
  return {seed: Number(text.match(/^# seed (\d+)/)[1]), text};
}

const scratch = h.scratch;
const runnerPicture = (...args) => h.runnerPicture(runner, ...args);

function assertSamePicture(actual, expected, what) {
  const difference = h.comparePictures(actual, expected);
  assert.strictEqual(difference, "", `${what}: ${difference}`);
}

// Everything but the message box's text, which a new page starts empty.
function outsideMessages(pixels) {
  const copy = Uint32Array.from(pixels);
  for (let y = 45 * 8; y < 55 * 8; ++y) copy.fill(0, y * 640 + 2 * 8, y * 640 + 57 * 8);
  return copy;
}

const walkAndLook = golden("walk_and_look");
const [walkHead] = walkAndLook.text.split(/^i x a/m);

const kPictures = [
  {name: "title", seed: 3, script: ""},
  {name: "menu", seed: 3, script: "Space"},
  {name: "new character", seed: 11, script: "Space n Enter \"Hero\" Enter"},
  {name: "walk with a fight", ...golden("fight_and_pick_up")},
  {name: "inventory", seed: walkAndLook.seed, script: walkHead + "i"},
  {name: "full map", seed: walkAndLook.seed, script: walkHead + "x"},
  // Cheat mode, the improvement prompt's numbers, items, a wand, doors and traps.
  {name: "skills and items", ...golden("skills_and_items")},
  {name: "cheat descent", ...golden("cheat_descent")},
  // Up to the death picture, which waits for its key.
  {name: "death", seed: golden("killed_on_level_25").seed,
   script: golden("killed_on_level_25").text.replace(/Space\s*$/, "")},
];

const tests = {
  async pictures(browser, url) {
    const dir = scratch();
    const page = await browser.newPage();
    page.on("dialog", dialog => dialog.accept());  // leaving a game under way
    for (const c of kPictures) {
      const script = c.script !== undefined ? c.script : c.text;
      const errors = await h.openGame(page, url, c.seed);
      await h.typeKeys(page, h.parseKeys(script));
      assert.ok(await page.evaluate(h.waitingForKey), `${c.name}: the game waits for a key`);
      assertSamePicture(await h.canvasPixels(page), runnerPicture(dir, c.seed, script), c.name);
      assert.deepStrictEqual(errors, [], `${c.name}: errors in the page`);
    }
  },

  async save_reload(browser, url) {
    const dir = scratch();
    const seed = 5;
    const play = "Space n Enter \"Hero\" Enter Down Down Right Right W";
    const page = await browser.newPage();
    let asked = 0;
    page.on("dialog", dialog => {
      if (dialog.type() === "beforeunload") ++asked;
      dialog.accept();
    });
    await h.openGame(page, url, seed);
    await h.typeKeys(page, h.parseKeys(play));
    const saved = await h.canvasPixels(page);
    assertSamePicture(saved, runnerPicture(dir, seed, play), "the game as saved");

    await page.reload();
    await h.until(page, h.waitingForKey, "the title after the reload");
    assert.strictEqual(asked, 1, "reloading in the middle of a game asks first");
    await h.typeKeys(page, h.parseKeys("Space l"));
    const loaded = await h.canvasPixels(page);
    // The runner loads the pair it saved in dir, as the page loads its own.
    assertSamePicture(loaded, runnerPicture(dir, seed, "Space l"), "the game as loaded");
    assertSamePicture(outsideMessages(loaded), outsideMessages(saved), "the loaded game is the saved one");
  },

  async keys_stay(browser, url) {
    const page = await browser.newPage();
    await h.openGame(page, url, 9);
    // A page taller and wider than the window, so that a key could scroll it.
    await page.evaluate(() => {
      document.body.style.overflow = "auto";
      const filler = document.createElement("div");
      filler.style.cssText = "position:absolute;top:0;left:0;width:5000px;height:5000px;pointer-events:none";
      document.body.appendChild(filler);
    });
    await h.typeKeys(page, h.parseKeys("Space n Enter \"Hero\" Enter"));
    const keys = ["ArrowDown", "ArrowUp", "ArrowLeft", "ArrowRight", "PageDown", "PageUp", "End", "Home",
                  "Space", "Tab", "Backspace", "Escape", "Enter", "F1", "Escape", "/", "'", "Numpad2", "x", "Escape"];
    for (const key of keys) {
      await h.pressKey(page, key);
      const where = await page.evaluate(() => ({x: scrollX, y: scrollY, focus: document.activeElement.id,
                                                 url: location.href}));
      assert.deepStrictEqual(where, {x: 0, y: 0, focus: "screen", url: `${url}?seed=9`}, `after ${key}`);
    }
  },

  async window_and_title(browser, url) {
    const page = await browser.newPage();
    await h.openGame(page, url, 9);
    assert.strictEqual(await page.title(), "Gravemire 1.0");
    // The largest whole multiple of the page from 2 up that fits, else the
    // largest factor that fits, again after each resize; sharp unless shrunk.
    for (const [width, height, shown, rendering] of [[1280, 1024, [1280, 960], "pixelated"],
                                                     [1000, 700, [933, 700], "pixelated"],
                                                     [2000, 1500, [1920, 1440], "pixelated"],
                                                     [500, 400, [500, 375], "auto"]]) {
      await page.setViewport({width, height});
      await h.until(page, w => document.getElementById("screen").getBoundingClientRect().width === w,
                    `${shown[0]} wide`, 5000, shown[0]);
      const canvas = await page.evaluate(() => {
        const c = document.getElementById("screen");
        return {height: c.getBoundingClientRect().height, rendering: getComputedStyle(c).imageRendering};
      });
      assert.deepStrictEqual(canvas, {height: shown[1], rendering}, `in ${width}x${height}`);
    }
    const waits = await page.evaluate(() => Module.gravemire.waits);
    for (const full of [true, false]) {
      await page.keyboard.down("Alt");
      await page.keyboard.press("Enter");
      await page.keyboard.up("Alt");
      await h.until(page, want => (document.fullscreenElement !== null) === want, `full screen ${full}`, 5000, full);
    }
    // Alt+Enter is no key of the game: the title still waits for its first.
    assert.strictEqual(await page.evaluate(() => Module.gravemire.waits), waits, "no key reached the game");
  },

  async save_fails(browser, url) {
    const dir = scratch();
    const seed = 5;
    const play = "Space n Enter \"Hero\" Enter Down W";
    // The runner's save fails too, where the level file cannot be written whole.
    const expected = runnerPicture(dir, seed, play, 1100);
    // Browsers that keep no storage for the page: one refuses to open it, one has none.
    const refusals = {
      "storage refused": () => { indexedDB.open = () => { throw new DOMException("refused", "InvalidStateError"); }; },
      "no storage": () => Object.defineProperty(window, "indexedDB", {value: undefined}),
    };
    for (const [name, refuse] of Object.entries(refusals)) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(refuse);
      const errors = await h.openGame(page, url, seed);
      await h.typeKeys(page, h.parseKeys(play));
      assertSamePicture(await h.canvasPixels(page), expected, `${name}: "Could not save game."`);
      assert.deepStrictEqual(errors, [], `${name}: errors in the page`);
      await page.close();
    }
  },

  // The key map kept in the page's storage: its bindings apply to the game's
  // keys but not to a typed name, the lines left out are listed beside the
  // editor, and a map applied in the editor takes effect at once.
  async key_map(browser, url) {
    const dir = scratch();
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      if (!sessionStorage.getItem("stored")) localStorage.setItem("gravemire.keys", "y = Down\nnonsense\nF2 = Right\n");
      sessionStorage.setItem("stored", "1");
    });
    const errors = await h.openGame(page, url, 5);
    assert.strictEqual(await page.evaluate(() => document.querySelector("#key-map .warnings").textContent),
                       "line 2: \"nonsense\" is no binding: write KEY = KEYTEXT; the line is left out\n");
    await h.typeKeys(page, h.parseKeys("Space n Enter \"yoyo\" Enter y y F2"));
    assertSamePicture(await h.canvasPixels(page), runnerPicture(dir, 5, "Space n Enter \"yoyo\" Enter Down Down Right"),
                      "keys through the map");

    await page.evaluate(() => { document.querySelector("#key-map").open = true; });
    await page.evaluate(() => { document.querySelector("#key-map textarea").value = ""; });
    await page.click("#key-map textarea");
    await page.keyboard.type("y = Up\ny = Left\n");  // typed into the editor, not the game
    await page.click('#key-map button[data-do="apply"]');
    await h.until(page, () => document.querySelector("#key-map .warnings").textContent.startsWith("line 2:"),
                  "the warnings of the new map");
    assert.strictEqual(await page.evaluate(() => localStorage.getItem("gravemire.keys")), "y = Up\ny = Left\n");
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), "screen", "the game has the keys again");
    await h.typeKeys(page, ["y"]);
    assertSamePicture(await h.canvasPixels(page),
                      runnerPicture(dir, 5, "Space n Enter \"yoyo\" Enter Down Down Right Up"), "the new map");
    assert.deepStrictEqual(errors, [], "errors in the page");
  },

  // The key that ends the game must not also start the next: neither Space let
  // go (a button's click) nor Enter held down (its repeats) after the line shows.
  async ended_needs_a_new_key(browser, url) {
    const death = golden("killed_on_level_25");
    const page = await browser.newPage();
    const stillEnded = async what => {
      await new Promise(resolve => setTimeout(resolve, 300));
      assert.strictEqual(await page.evaluate(h.hasEnded), true, what);
    };
    for (const key of ["Space", "Enter"]) {
      await h.openGame(page, url, death.seed);
      await h.typeKeys(page, h.parseKeys(death.text.replace(/Space\s*$/, "")));
      await page.keyboard.down(key);
      await h.until(page, h.hasEnded, `the ended line after ${key}`);
      if (key === "Enter") {
        await page.keyboard.down(key);  // held: a repeat
        await stillEnded("Enter held down");
      }
      await page.keyboard.up(key);
      await stillEnded(`${key} let go`);
      await page.keyboard.press(key);
      await h.until(page, () => document.getElementById("ended").hidden && Module.gravemire.waiting,
                    `the next game after ${key} pressed again`);
    }
  },

  async no_webassembly(browser, url) {
    const page = await browser.newPage();
    // A browser without it, as far as the page can tell.
    await page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
    await page.goto(url);
    assert.strictEqual(await page.evaluate(() => typeof WebAssembly), "undefined", "WebAssembly is off");
    const text = await page.evaluate(() => document.body.innerText.trim());
    assert.strictEqual(text, "This game needs a browser that runs WebAssembly, and this one does not.");
  },

  async ends(browser, url) {
    const dir = scratch();
    const death = golden("killed_on_level_25");
    const page = await browser.newPage();
    await h.openGame(page, url, death.seed);
    await h.typeKeys(page, h.parseKeys(death.text));
    await h.until(page, h.hasEnded, "the ended line");
    const line = await page.evaluate(() => document.getElementById("ended").innerText);
    assert.match(line, /The game has ended\./);
    assert.strictEqual(await page.evaluate(() => Module.gravemire.inProgress), false, "no game in progress");
    await page.click("#again");
    await h.until(page, h.waitingForKey, "the title of the next game");
    assert.strictEqual(await page.evaluate(h.hasEnded), false, "the ended line is gone");
    assertSamePicture(await h.canvasPixels(page), runnerPicture(dir, death.seed, ""), "the next game's title");
    // And the next game plays: quit it at once from the menu.
    await h.typeKeys(page, h.parseKeys("Space q"));
    await h.until(page, h.hasEnded, "the ended line after quitting");
    // With no game under way, leaving the page asks nothing.
    let asked = 0;
    page.on("dialog", dialog => {
      ++asked;
      dialog.accept();
    });
    await page.reload();
    await h.until(page, h.waitingForKey, "the title after the reload");
    assert.strictEqual(asked, 0, "leaving after the end asks nothing");
  },
};

h.runCases(site, tests, cases);
