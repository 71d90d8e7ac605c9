// The page on phones and tablets, in chromium with touch emulation: the picture
// fits every window sharply and nothing scrolls or zooms under the fingers; the
// touch controls send the game's key texts (read back through the game's
// screen, against gravemire-run's for the same seed and keys), a whole start
// plays by taps alone; on a desktop the controls stay hidden and the page is
// as it was.
//
//   node touch_test.js SITE RUNNER CASE...
//   CASE: step_toward fit no_scroll_or_zoom controls taps_alone desktop
"use strict";

const assert = require("assert");
const {execFileSync} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const h = require("./harness");
const touch = require("../../platform/web/touch.js");

const [site, runnerArgument, ...cases] = process.argv.slice(2);
const runner = path.resolve(runnerArgument || "");

function scratch() { return fs.mkdtempSync(path.join(os.tmpdir(), "gravemire-touch-")); }

// The runner's picture for a seed and key script, played in dir (where it saves).
function runnerPicture(dir, seed, script) {
  const keys = path.join(dir, "script.keys");
  fs.writeFileSync(keys, script);
  const png = path.join(dir, "runner.png");
  execFileSync(runner, ["--seed", String(seed), "--keys", keys, "--png", png, "--screen", path.join(dir, "screen")],
               {cwd: dir, stdio: ["ignore", "ignore", "ignore"]});
  return h.pngPixels(png).pixels;
}

async function assertScreenIs(page, dir, seed, script, what) {
  const difference = h.comparePictures(await h.canvasPixels(page), runnerPicture(dir, seed, script));
  assert.strictEqual(difference, "", `${what}: ${difference}`);
}

const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

async function touchPage(browser, viewport = kPhone) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  return page;
}

const control = name => `[data-control="${name}"]`;

// Taps a control that hands the game one key, as a finger would, and comes
// back when the game waits for the next (or has ended).
async function tapKey(page, name) {
  await h.until(page, h.waitingForKey, `the game to wait before ${name}`);
  const waits = await page.evaluate(() => Module.gravemire.waits);
  await page.tap(control(name));
  await page.evaluate(waits => new Promise(resolve => {
    const g = Module.gravemire;
    const check = () => {
      if ((g.waiting && g.waits > waits) || !document.getElementById("ended").hidden) resolve();
      else g.onChange = check;
    };
    check();
  }), waits);
}

// The key texts the page hands the game from here on.
async function recordSentKeys(page) {
  await page.evaluate(() => {
    const g = Module.gravemire;
    g.sentForTest = [];
    const send = g.sendKey;
    g.sendKey = text => {
      g.sentForTest.push(text);
      return send(text);
    };
  });
}

// Where the whole picture is on the screen, in the screen's pixels, and the
// sizes of the blocks that its columns and rows became: the canvas painted
// with columns and rows of alternating colours, found again in a screenshot.
async function blocksOnScreen(page) {
  await page.evaluate(() => {
    const c = document.getElementById("screen");
    const image = new ImageData(640, 480);
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        const at = 4 * (y * 640 + x);
        image.data.set([x % 2 ? 255 : 0, y % 2 ? 255 : 0, 128, 255], at);
      }
    }
    c.getContext("2d").putImageData(image, 0, 0);
  });
  const file = path.join(scratch(), "page.png");
  await page.screenshot({path: file});
  const shot = h.pngPixels(file);
  const at = (x, y) => shot.pixels[y * shot.width + x];
  // Looked for a little beyond where the page lays the canvas out.
  const laid = await page.evaluate(() => {
    const box = document.getElementById("screen").getBoundingClientRect();
    return [box.left, box.top, box.right, box.bottom].map(v => v * devicePixelRatio);
  });
  const inPicture = p => Math.abs((p & 0xFF) - 128) <= 2;
  let left = shot.width, right = -1, top = shot.height, bottom = -1;
  for (let y = Math.max(0, Math.floor(laid[1]) - 2); y < Math.min(shot.height, Math.ceil(laid[3]) + 2); ++y) {
    for (let x = Math.max(0, Math.floor(laid[0]) - 2); x < Math.min(shot.width, Math.ceil(laid[2]) + 2); ++x) {
      if (!inPicture(at(x, y))) continue;
      left = Math.min(left, x), right = Math.max(right, x), top = Math.min(top, y), bottom = Math.max(bottom, y);
    }
  }
  // Runs of one parity along the middle row and column of the picture.
  const runs = (count, pixelAt, bit) => {
    const sizes = [];
    let blended = 0;
    for (let i = 0; i < count; ++i) {
      const value = (pixelAt(i) >> bit) & 0xFF;
      if (value !== 0 && value !== 255) ++blended;
      const odd = value >= 128;
      if (i > 0 && odd === ((pixelAt(i - 1) >> bit) & 0xFF) >= 128) ++sizes[sizes.length - 1];
      else sizes.push(1);
    }
    return {sizes, blended};
  };
  const middleY = (top + bottom) >> 1, middleX = (left + right) >> 1;
  return {
    screen: {width: shot.width, height: shot.height},
    box: {left, top, right, bottom},
    columns: runs(right - left + 1, i => at(left + i, middleY), 16),
    rows: runs(bottom - top + 1, i => at(middleX, top + i), 8),
  };
}

function assertBlocks(runs, count, [smallest, largest], what) {
  // A game pixel lost or cut off would be a block too few.
  assert.strictEqual(runs.sizes.length, count, `${what}: every game pixel is a block of its own`);
  const sizes = `blocks of ${Math.min(...runs.sizes)} to ${Math.max(...runs.sizes)} screen pixels`;
  assert.ok(Math.min(...runs.sizes) >= smallest && Math.max(...runs.sizes) <= largest, `${what}: ${sizes}`);
  assert.strictEqual(runs.blended, 0, `${what}: blended pixels`);
}

// How far the page has been moved or zoomed.
const whereThePageIs = () => ({scrollX, scrollY, scale: visualViewport.scale, left: visualViewport.offsetLeft,
                               top: visualViewport.offsetTop});
const kPageInPlace = {scrollX: 0, scrollY: 0, scale: 1, left: 0, top: 0};

// The start of a game, as keys: the title, New Game chosen on the menu, the
// rolled character taken and named.
const kStartKeys = "Enter Enter Enter \"Hero\" Enter";

async function typeOnDeviceKeyboard(page, text) {
  await page.tap(control("type"));
  await h.until(page, () => document.activeElement.id === "typing", "the typing field's focus", 5000);
  for (const c of text) {
    const waits = await page.evaluate(() => Module.gravemire.waits);
    // What a device keyboard does: text put into the field, with no key event.
    await page.keyboard.sendCharacter(c);
    await h.until(page, w => Module.gravemire.waiting && Module.gravemire.waits > w, `the game to take ${c}`, 5000,
                  waits);
  }
}

const tests = {
  async step_toward() {
    // Columns east, rows south: the nearest of the eight directions.
    const table = [
      [[1, 0], "Right"], [[-1, 0], "Left"], [[0, -1], "Up"], [[0, 1], "Down"],
      [[1, -1], "PgUp"], [[-1, -1], "Home"], [[1, 1], "PgDn"], [[-1, 1], "End"],
      [[3, 1], "Right"], [[2, 1], "PgDn"], [[5, 2], "Right"], [[12, 5], "PgDn"],
      [[-4, 10], "Down"], [[-5, 12], "End"], [[-7, -3], "Home"], [[0, -30], "Up"], [[79, 1], "Right"],
      [[0, 0], null],
    ];
    for (const [[dx, dy], want] of table)
      assert.strictEqual(touch.stepToward(dx, dy), want, `a cell ${dx} east and ${dy} south`);
  },

  async fit(browser, url) {
    // The sizes of the blocks, in the screen's pixels: all alike where a whole
    // multiple of 2 or more fits, else within one of each other. The width in
    // the page's pixels, where the window alone decides it.
    const kViewports = [
      {viewport: kPhone, blocks: [1, 2]},
      {viewport: {...kPhone, width: 844, height: 390}, blocks: [2, 2]},
      {viewport: {width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true}, blocks: [2, 2]},
      // A small phone, both ways.
      {viewport: {width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true}, blocks: [1, 2]},
      {viewport: {width: 667, height: 375, deviceScaleFactor: 2, isMobile: true, hasTouch: true}, blocks: [1, 2]},
      {viewport: {width: 1366, height: 650, deviceScaleFactor: 1}, blocks: [1, 2], width: 866},
      {viewport: {width: 600, height: 400, deviceScaleFactor: 2}, blocks: [1, 2], width: 533},
      {viewport: {width: 1400, height: 1000, deviceScaleFactor: 1}, blocks: [2, 2], width: 1280},
      // Fewer screen pixels than the game has: shrunk whole, blended, no blocks.
      {viewport: {width: 600, height: 400, deviceScaleFactor: 1}, blocks: null, width: 533},
    ];
    for (const {viewport, blocks, width} of kViewports) {
      const what = `${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor}`;
      const page = await touchPage(browser, viewport);
      await h.openGame(page, url, 3);
      const shown = await page.evaluate(() => {
        const box = document.getElementById("screen").getBoundingClientRect();
        return {left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width,
                pageWidth: document.documentElement.scrollWidth, pageHeight: document.documentElement.scrollHeight};
      });
      assert.ok(shown.left >= 0 && shown.top >= 0 && shown.right <= viewport.width + 0.01 &&
                shown.bottom <= viewport.height + 0.01, `${what}: the picture in the window ${JSON.stringify(shown)}`);
      assert.deepStrictEqual([shown.pageWidth, shown.pageHeight], [viewport.width, viewport.height],
                             `${what}: the page is the window`);
      if (width !== undefined) assert.ok(Math.abs(shown.width - width) < 0.5, `${what}: ${shown.width} wide`);
      if (blocks !== null) {
        const found = await blocksOnScreen(page);
        assertBlocks(found.columns, 640, blocks, `${what}, columns`);
        assertBlocks(found.rows, 480, blocks, `${what}, rows`);
      }
      // Touch controls where the pointer is a finger, none on a desktop.
      const controls = await page.evaluate(() => getComputedStyle(document.getElementById("pad")).display);
      assert.strictEqual(controls === "none", !viewport.hasTouch, `${what}: the controls are ${controls}`);
      if (viewport.hasTouch) {
        const small = await page.evaluate(() => Array.from(document.querySelectorAll(".controls button"))
          .map(b => b.getBoundingClientRect()).filter(r => Math.min(r.width, r.height) < 44).length);
        assert.strictEqual(small, 0, `${what}: controls under 44 pixels`);
        const outside = await page.evaluate(() => Array.from(document.querySelectorAll(".controls button"))
          .map(b => b.getBoundingClientRect())
          .filter(r => r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight).length);
        assert.strictEqual(outside, 0, `${what}: controls outside the window`);
      }
      await page.close();
    }
  },

  async no_scroll_or_zoom(browser, url) {
    const tablet = {width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
    for (const viewport of [kPhone, {...kPhone, width: 844, height: 390}, tablet]) {
      const page = await touchPage(browser, viewport);
      await h.openGame(page, url, 3);
      // A page taller and wider than the window, so that a swipe could scroll it.
      await page.evaluate(() => {
        document.body.style.overflow = "auto";
        const filler = document.createElement("div");
        filler.style.cssText = "position:absolute;top:0;left:0;width:5000px;height:5000px;pointer-events:none";
        document.body.appendChild(filler);
      });
      const swipe = async (x1, y1, x2, y2) => {
        await page.touchscreen.touchStart(x1, y1);
        for (let i = 1; i <= 5; ++i) await page.touchscreen.touchMove(x1 + (x2 - x1) * i / 5, y1 + (y2 - y1) * i / 5);
        await page.touchscreen.touchEnd();
      };
      const gestures = {
        "a swipe up": () => swipe(200, 300, 200, 20),
        "a swipe up on the picture": () => swipe(viewport.width / 2, viewport.height / 2, viewport.width / 3, 5),
        "a swipe left on the controls": () => swipe(viewport.width - 10, viewport.height - 30, 10, viewport.height - 30),
        "a double tap": async () => {
          await page.touchscreen.tap(150, 150);
          await page.touchscreen.tap(150, 150);
        },
      };
      for (const [name, gesture] of Object.entries(gestures)) {
        await gesture();
        await new Promise(resolve => setTimeout(resolve, 150));
        assert.deepStrictEqual(await page.evaluate(whereThePageIs), kPageInPlace,
                               `${viewport.width}x${viewport.height} after ${name}`);
      }
      await page.close();
    }
  },

  async controls(browser, url) {
    const dir = scratch();
    const seed = 11;
    const page = await touchPage(browser);
    page.on("dialog", dialog => dialog.accept());
    await h.openGame(page, url, seed);
    let script = "";
    const expect = async (keys, what) => {
      script += ` ${keys}`;
      await assertScreenIs(page, dir, seed, script, what);
    };
    // The title, the menu's highlight down and up again, New Game, the rolled character.
    for (const [name, keys] of [["Enter", "Enter"], ["Down", "Down"], ["Up", "Up"], ["Enter", "Enter"],
                                ["Enter", "Enter"]]) {
      await tapKey(page, name);
      await expect(keys, `${name} from the ${name} control`);
    }
    // The name prompt shows the commands' keys as they are typed.
    const buttons = await page.evaluate(() =>
      Array.from(document.querySelectorAll("#commands button"), b => b.dataset.control));
    assert.deepStrictEqual(buttons, touch.kCommandGroups.flat().map(([key]) => key), "the command buttons");
    for (const key of buttons) {
      if (key === "Q") {
        // Quitting asks on the page first; playing on sends nothing.
        await page.tap(control("Q"));
        assert.strictEqual(await page.evaluate(() => document.getElementById("ask").hidden), false, "Q asks");
        await page.tap("#ask-stay");
        await page.tap(control("Q"));
        const waits = await page.evaluate(() => Module.gravemire.waits);
        await page.tap("#ask-quit");
        await h.until(page, w => Module.gravemire.waiting && Module.gravemire.waits > w, "the game to take Q", 5000,
                      waits);
      } else {
        await tapKey(page, key);
      }
    }
    await expect(`"${buttons.join("")}"`, "the command controls' keys");
    for (let i = 0; i < 3; ++i) await tapKey(page, "Backspace");
    await expect("Backspace*3", "the Backspace control");
    // The name is cut to its first 20 characters.
    await typeOnDeviceKeyboard(page, "Hero");
    await expect("\"Hero\"", "the name typed on the device keyboard");
    await tapKey(page, "Enter");
    await expect("Enter", "the game begins");
    // Each step of the pad; Esc leaves the inventory.
    for (const name of ["Down", "Right", "Up", "Left", "Home", "PgUp", "End", "PgDn"]) {
      await tapKey(page, name);
      await expect(name, `a step from the ${name} control`);
    }
    for (const [name, keys] of [["i", "i"], ["Esc", "Esc"], ["History", "Ctrl+P"], ["Esc", "Esc"], ["F1", "F1"],
                                ["Esc", "Esc"]]) {
      await tapKey(page, name);
      await expect(keys, `the ${name} control`);
    }
    // With run on, the pad sends the run keys (a direction with Shift).
    await recordSentKeys(page);
    await page.tap(control("run"));
    assert.strictEqual(await page.evaluate(() => document.querySelector('[data-control="run"]').ariaPressed), "true");
    const kRunTexts = {Up: "\xFF\x8D", Down: "\xFF\x91", Left: "\xFFs", Right: "\xFFt", Home: "\xFFw", End: "\xFFu",
                       PgUp: "\xFF\x84", PgDn: "\xFFv"};
    for (const name of Object.keys(kRunTexts)) await tapKey(page, name);
    await page.tap(control("run"));
    await tapKey(page, "Down");
    // A press held on the pad runs too, and does not step as well.
    const box = await (await page.$(control("Left"))).boundingBox();
    await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    await new Promise(resolve => setTimeout(resolve, 700));
    await page.touchscreen.touchEnd();
    await tapKey(page, "Up");
    assert.deepStrictEqual(await page.evaluate(() => Module.gravemire.sentForTest),
                           [...Object.values(kRunTexts), "\xFFP", kRunTexts.Left, "\xFFH"],
                           "run keys, a step again, a run held, a step");
    await page.close();
  },

  async taps_alone(browser, url) {
    const dir = scratch();
    const seed = 5;
    const page = await touchPage(browser);
    page.on("dialog", dialog => dialog.accept());  // the reload in the middle of a game
    const errors = await h.openGame(page, url, seed);
    // The title, New Game, the rolled character; the name on the device keyboard.
    for (const name of ["Enter", "Enter", "Enter"]) await tapKey(page, name);
    await typeOnDeviceKeyboard(page, "Hero");
    await tapKey(page, "Enter");
    let script = kStartKeys;
    await assertScreenIs(page, dir, seed, script, "the game begun by taps");
    for (const name of ["Down", "Right"]) await tapKey(page, name);
    script += " Down Right";
    await assertScreenIs(page, dir, seed, script, "two steps on the pad");

    // Taps on the map, each toward a cell so far off the player.
    const tapCell = async (row, column) => {
      const point = await page.evaluate((row, column) => {
        const box = document.getElementById("screen").getBoundingClientRect();
        return {x: box.left + (column - 0.5) * box.width / 80, y: box.top + (row - 0.5) * box.height / 60};
      }, row, column);
      const waits = await page.evaluate(() => Module.gravemire.waits);
      await page.touchscreen.tap(point.x, point.y);
      return waits;
    };
    for (const [dx, dy] of [[0, 5], [6, 1], [-3, -3], [1, -9]]) {
      await h.until(page, () => Module.gravemire.waiting && Module.gravemire.mapView, "the map waiting");
      const view = await page.evaluate(() => Module.gravemire.mapView);
      const waits = await tapCell(view.row + dy, view.column + dx);
      await h.until(page, w => Module.gravemire.waiting && Module.gravemire.waits > w, "the step", 5000, waits);
      script += ` ${touch.stepToward(dx, dy)}`;
      await assertScreenIs(page, dir, seed, script, `a tap ${dx} east and ${dy} south`);
    }
    // The player's own cell and the rows below the map are no steps.
    const view = await page.evaluate(() => Module.gravemire.mapView);
    for (const [row, column] of [[view.row, view.column], [50, 20], [59, view.column]]) {
      const waits = await tapCell(row, column);
      await new Promise(resolve => setTimeout(resolve, 100));
      assert.strictEqual(await page.evaluate(() => Module.gravemire.waits), waits, `no key from row ${row}`);
    }
    await tapKey(page, "W");
    script += " W";
    const saved = await h.canvasPixels(page);
    await assertScreenIs(page, dir, seed, script, "saved");

    await page.reload();
    await h.until(page, h.waitingForKey, "the title after the reload");
    for (const name of ["Enter", "Down", "Enter"]) await tapKey(page, name);
    // The runner loads the pair it saved in dir, as the page loads its own.
    await assertScreenIs(page, dir, seed, "Enter Down Enter", "loaded");
    const box = p => p.slice(0, 44 * 8 * 640);
    assert.strictEqual(h.comparePictures(box(await h.canvasPixels(page)), box(saved)), "", "the map as saved");
    // Quit, asked on the page, and Play again, by taps too.
    await page.tap(control("Q"));
    await page.tap("#ask-quit");
    await h.until(page, h.hasEnded, "the ended line after quitting");
    await page.tap("#again");
    await h.until(page, () => document.getElementById("ended").hidden && Module.gravemire.waiting,
                  "the next game's title");
    assert.deepStrictEqual(errors, [], "errors in the page");
    await page.close();
  },

  async desktop(browser, url) {
    const dir = scratch();
    const seed = 9;
    const page = await browser.newPage();
    await page.setViewport({width: 1400, height: 1000});
    await h.openGame(page, url, seed);
    await h.typeKeys(page, h.parseKeys(kStartKeys));
    // A mouse click on the map is no tap: no key, no controls.
    const waits = await page.evaluate(() => Module.gravemire.waits);
    await page.mouse.click(200, 200);
    await new Promise(resolve => setTimeout(resolve, 100));
    assert.strictEqual(await page.evaluate(() => Module.gravemire.waits), waits, "a click sends no key");
    // The key map's editor, folded in a corner, is the desktop page's one other part.
    const shown = await page.evaluate(() => Array.from(document.body.querySelectorAll("*"))
      .filter(e => !e.closest("#key-map") && e.getClientRects().length > 0 &&
                   getComputedStyle(e).visibility !== "hidden" && getComputedStyle(e).opacity !== "0")
      .map(e => e.id || e.tagName));
    assert.deepStrictEqual(shown, ["app", "room", "screen"], "only the picture is shown");
    const editor = await page.evaluate(() => {
      const r = document.getElementById("key-map").getBoundingClientRect();
      return {left: Math.floor(r.left), top: Math.floor(r.top), right: Math.ceil(r.right), bottom: Math.ceil(r.bottom)};
    });
    const inEditor = (x, y) => x >= editor.left && x < editor.right && y >= editor.top && y < editor.bottom;
    // The page as it was: the picture twice as large in the middle, black around it.
    const expected = runnerPicture(dir, seed, kStartKeys);
    const file = path.join(dir, "page.png");
    await page.screenshot({path: file});
    const shot = h.pngPixels(file);
    assert.deepStrictEqual([shot.width, shot.height], [1400, 1000]);
    let wrong = 0;
    for (let y = 0; y < 1000; ++y) {
      for (let x = 0; x < 1400; ++x) {
        const gx = Math.floor((x - 60) / 2), gy = Math.floor((y - 20) / 2);
        const inside = gx >= 0 && gx < 640 && gy >= 0 && gy < 480;
        if (!inside && inEditor(x, y)) continue;
        if (shot.pixels[y * 1400 + x] !== (inside ? expected[gy * 640 + gx] : 0)) ++wrong;
      }
    }
    assert.strictEqual(wrong, 0, "screen pixels unlike the picture doubled in the middle of a black page");
    await page.close();
  },
};

h.runCases(site, tests, cases);
