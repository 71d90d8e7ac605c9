// The browser's save folder under stress (Debian's chromium, headless): one game
// per site however many tabs are open, and a save that the browser's storage
// refuses, aborts, never answers or finds edited by hand ends with a message
// within a few seconds and leaves a whole pair: the next Load Game gives the
// old game or the new one, never a mixture.
//
//   node storage_test.js SITE RUNNER CASE...
//   CASE: two_tabs aborted put_throws no_answer edited_entry old_folder
"use strict";

const assert = require("assert");
const fs = require("fs");
const path = require("path");
const h = require("./harness");

const [site, runnerArgument, ...cases] = process.argv.slice(2);
const runner = path.resolve(runnerArgument || "");

// A message within a few seconds: the slowest allowed is the page's own limit (8 s) and some.
const kMostMs = 10000;

const kOld = {seed: 5, play: "Space n Enter \"Hero\" Enter Down Down Right W"};
const kNew = {seed: 7, play: "Space n Enter \"Hero\" Enter Right Right W"};

function assertSamePicture(actual, expected, what) {
  const difference = h.comparePictures(actual, expected);
  assert.strictEqual(difference, "", `${what}: ${difference}`);
}

// Plays a game up to its save, timing the save; the picture then is the runner's.
async function playAndSave(page, url, game, expected) {
  await h.openGame(page, url, game.seed);
  const keys = h.parseKeys(game.play);
  await h.typeKeys(page, keys.slice(0, -1));
  const started = Date.now();
  await h.pressKey(page, keys[keys.length - 1]);
  const took = Date.now() - started;
  assert.ok(took < kMostMs, `the save took ${took} ms to tell`);
  assertSamePicture(await h.canvasPixels(page), expected, `${game.play}: the save's message`);
}

// The runner's pictures of a game: saved, the save refused, and loaded again from its save.
function runnerGame(game) {
  const dir = h.scratch();
  return {
    saved: h.runnerPicture(runner, dir, game.seed, game.play),
    refused: h.runnerPicture(runner, h.scratch(), game.seed, game.play, 1100),
    loaded: h.runnerPicture(runner, dir, game.seed, "Space l"),
  };
}

// A page that closes without asking, so that the next one may take the site's game.
async function newPage(browser) {
  const page = await browser.newPage();
  page.on("dialog", dialog => dialog.accept());
  return page;
}

// What a Load Game from the menu of a new page shows.
async function loadedPicture(browser, url, seed) {
  const page = await newPage(browser);
  await h.openGame(page, url, seed);
  await h.typeKeys(page, h.parseKeys("Space l"));
  const picture = await h.canvasPixels(page);
  await page.close();
  return picture;
}

// The old game saved; then the new one saved in a page where fault() was put
// before the game's own script; then whichever game loads.
async function saveOverTheOldGame(browser, url, fault) {
  const oldGame = runnerGame(kOld), newGame = runnerGame(kNew);
  const first = await newPage(browser);
  await playAndSave(first, url, kOld, oldGame.saved);
  await first.close();

  const second = await newPage(browser);
  await second.evaluateOnNewDocument(fault);
  await playAndSave(second, url, kNew, newGame.refused);
  await second.close();
  return {loaded: await loadedPicture(browser, url, kOld.seed), oldGame, newGame};
}

const tests = {
  // A second tab says a game runs elsewhere and touches nothing; once the
  // first is closed, it offers to play, and plays the first tab's saved game.
  async two_tabs(browser, url) {
    const oldGame = runnerGame(kOld);
    const first = await newPage(browser);
    await h.openGame(first, url, kOld.seed);
    const keys = h.parseKeys(kOld.play);
    await h.typeKeys(first, keys.slice(0, -1));

    const second = await newPage(browser);
    await second.evaluateOnNewDocument(() => {
      window.storageCalls = 0;
      for (const name of ["open", "databases", "deleteDatabase"]) {
        const call = IDBFactory.prototype[name];
        IDBFactory.prototype[name] = function (...args) {
          ++window.storageCalls;
          return call.apply(this, args);
        };
      }
    });
    await second.goto(`${url}?seed=${kOld.seed}`);
    await h.until(second, () => {
      const line = document.getElementById("elsewhere");
      return line && line.textContent === "A game is running in another tab. Close it to play here.";
    }, "the second tab's notice", 5000);
    await second.keyboard.press("Space");
    assert.deepStrictEqual(await second.evaluate(() => ({
      waiting: Module.gravemire.waiting === true, storage: window.storageCalls,
      button: document.getElementById("play-here") !== null})), {waiting: false, storage: 0, button: false},
      "the second tab neither plays nor opens the storage");

    // The first tab plays and saves on, untouched.
    await h.pressKey(first, keys[keys.length - 1]);
    assertSamePicture(await h.canvasPixels(first), oldGame.saved, "the first tab's save");
    await first.close();

    await h.until(second, () => document.getElementById("play-here") !== null, "the offer to play here", 5000);
    assert.strictEqual(await second.evaluate(() => window.storageCalls), 0, "nothing touched before the choice");
    await second.click("#play-here");
    await h.until(second, h.waitingForKey, "the title in the second tab", 5000);
    assert.strictEqual(await second.evaluate(() => document.getElementById("elsewhere")), null, "the notice is gone");
    await h.typeKeys(second, h.parseKeys("Space l"));
    assertSamePicture(await h.canvasPixels(second), oldGame.loaded, "the first tab's game, loaded in the second");
  },

  // As a browser aborts a commit over its quota: after the writes, before the commit.
  async aborted(browser, url) {
    const {loaded, oldGame} = await saveOverTheOldGame(browser, url, () => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        const request = put.apply(this, args);
        request.addEventListener("success", () => this.transaction.abort());
        return request;
      };
    });
    assertSamePicture(loaded, oldGame.loaded, "the old game loads");
  },

  // The level is stored, then storing the player file throws.
  async put_throws(browser, url) {
    const {loaded, oldGame} = await saveOverTheOldGame(browser, url, () => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        if (key === "grvply.dat") throw new DOMException("The object could not be cloned.", "DataCloneError");
        return put.call(this, value, key);
      };
    });
    assertSamePicture(loaded, oldGame.loaded, "the old game loads");
  },

  // A transaction whose end the page never hears of: told as failed after the
  // page's limit, though the browser may still have committed it.
  async no_answer(browser, url) {
    const {loaded, oldGame, newGame} = await saveOverTheOldGame(browser, url, () => {
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (...args) {
        const t = transaction.apply(this, args);
        if (args[1] !== "readwrite") return t;
        for (const name of ["oncomplete", "onerror", "onabort"])
          Object.defineProperty(t, name, {set() {}, get() { return null; }});
        return t;
      };
    });
    assert.ok(h.comparePictures(loaded, oldGame.loaded) === "" || h.comparePictures(loaded, newGame.loaded) === "",
              "the old game or the new one loads");
  },

  // A stored file replaced by hand with something that is no file's bytes (a
  // timestamp that is a number, as in the folder the page once kept): the pair
  // does not load, and the next save stores a whole new one.
  async edited_entry(browser, url) {
    const oldGame = runnerGame(kOld), newGame = runnerGame(kNew);
    const first = await newPage(browser);
    await playAndSave(first, url, kOld, oldGame.saved);
    await first.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open("gravemire");
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const t = request.result.transaction("pair", "readwrite");
        t.objectStore("pair").put({timestamp: 5, mode: 33206, contents: "edited"}, "grvlvl.dat");
        t.oncomplete = () => resolve();
        t.onabort = () => reject(t.error);
      };
    }));
    await first.close();

    const notLoaded = h.runnerPicture(runner, h.scratch(), kNew.seed, "Space l");
    assertSamePicture(await loadedPicture(browser, url, kNew.seed), notLoaded, "\"Could not load game.\"");
    const second = await newPage(browser);
    await playAndSave(second, url, kNew, newGame.saved);
    await second.close();
    assertSamePicture(await loadedPicture(browser, url, kNew.seed), newGame.loaded, "the new game loads");
  },

  // A pair that the page's first versions left in emscripten's IDBFS store is
  // carried over: it loads, and the old store stays as it was.
  async old_folder(browser, url) {
    const dir = h.scratch();
    h.runnerPicture(runner, dir, kOld.seed, kOld.play);
    const loaded = h.runnerPicture(runner, dir, kOld.seed, "Space l");
    const files = {};
    for (const name of ["grvlvl.dat", "grvply.dat"]) files[name] = fs.readFileSync(path.join(dir, name)).toString("base64");
    const first = await newPage(browser);
    await h.openGame(first, url, kOld.seed);
    await first.evaluate(files => new Promise((resolve, reject) => {
      const request = indexedDB.open("/gravemire", 21);
      request.onupgradeneeded = () => request.result.createObjectStore("FILE_DATA");
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const t = request.result.transaction("FILE_DATA", "readwrite");
        for (const [name, text] of Object.entries(files)) {
          const contents = Uint8Array.from(atob(text), c => c.charCodeAt(0));
          t.objectStore("FILE_DATA").put({timestamp: new Date(), mode: 33188, contents}, `/gravemire/${name}`);
        }
        t.oncomplete = () => {
          request.result.close();
          resolve();
        };
        t.onabort = () => reject(t.error);
      };
    }), files);
    await first.close();
    assertSamePicture(await loadedPicture(browser, url, kOld.seed), loaded, "the pair of the old store loads");
  },
};

h.runCases(site, tests, cases);
