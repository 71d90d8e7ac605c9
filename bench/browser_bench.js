// The web build in headless chromium: the time from navigation to the title on
// the canvas, the bytes the page loads, the game's time per key over a walk
// (from the key event to the end of the first present after it, by
// performance.now; a monster's shot animates in later presents), and the
// tab's CPU while the game waits at the title, the menu and in a game, beside
// that of a blank page.
//
//   node bench/browser_bench.js SITE [MOVES] [RUNS]
"use strict";

const path = require("path");
const h = require("../tests/browser/harness");

const [site, movesArgument, runsArgument] = process.argv.slice(2);
const kMoves = Number(movesArgument || 300);
const kRuns = Number(runsArgument || 5);
const kIdleSeconds = 5;
// What the browser itself does in the seconds after a load (a fresh page
// without the game too) is left out of the idle stretch.
const kSettleMs = 2000;
// A level whose hero lives through the walk.
const kSeed = 5;

const median = values => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const fixed = (v, digits = 2) => v.toFixed(digits);

// The main thread's busy time of the tab so far, in seconds.
async function busySeconds(cdp) {
  const {metrics} = await cdp.send("Performance.getMetrics");
  return metrics.find(m => m.name === "TaskDuration").value;
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The tab's CPU over the idle stretch, after the settling time, and the timers
// and key waits the page started meanwhile: a game at rest starts none.
async function idle(page, cdp) {
  await sleep(kSettleMs);
  const wakes = () => page.evaluate(() => window.timersStarted + (typeof Module === "object" ? Module.gravemire.waits : 0));
  const before = await busySeconds(cdp), wakesBefore = await wakes();
  await sleep(kIdleSeconds * 1000);
  const busy = await busySeconds(cdp) - before;
  return {percent: 100 * busy / kIdleSeconds, wakes: await wakes() - wakesBefore};
}

// Every timer and animation frame the page asks for, counted.
function countTimers() {
  window.timersStarted = 0;
  for (const name of ["setTimeout", "setInterval", "requestAnimationFrame"]) {
    const original = window[name];
    window[name] = function (...args) {
      ++window.timersStarted;
      return original.apply(this, args);
    };
  }
}

// One direction and its opposite that both move the player: each step then
// ends with a present.
async function chooseWalk(page) {
  for (const [there, back] of [["ArrowRight", "ArrowLeft"], ["ArrowDown", "ArrowUp"], ["ArrowLeft", "ArrowRight"],
                               ["ArrowUp", "ArrowDown"], ["Home", "End"], ["PageUp", "PageDown"]]) {
    let moved = 0;
    for (const key of [there, back]) {
      const before = await page.evaluate(() => Module.gravemire.presents);
      await h.pressKey(page, key);
      if (await page.evaluate(() => Module.gravemire.presents) > before) ++moved;
    }
    if (moved === 2) return [there, back];
  }
  throw new Error("no direction to walk in");
}

(async () => {
  const server = await h.serveSite(path.resolve(site));
  const browser = await h.startBrowser();
  try {
    // Navigation to the title, each time on a fresh page without a cache.
    const firstFrames = [];
    let bytes = 0, gzipped = 0, files = "";
    for (let run = 0; run < kRuns; ++run) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      server.served.length = 0;
      await h.openGame(page, server.url, kSeed);
      firstFrames.push(await page.evaluate(() => Module.gravemire.firstPresentEnd));
      bytes = server.served.reduce((sum, f) => sum + f.bytes, 0);
      gzipped = server.served.reduce((sum, f) => sum + f.gzipped, 0);
      files = server.served.map(f => f.name).join(" ");
      await page.close();
    }

    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Performance.enable");
    page.on("dialog", dialog => dialog.accept());
    await page.evaluateOnNewDocument(countTimers);
    await page.evaluateOnNewDocument(() => {
      addEventListener("keydown", () => { window.keyAt = performance.now(); }, true);
    });
    const blank = await browser.newPage();
    const blankCdp = await blank.createCDPSession();
    await blankCdp.send("Performance.enable");
    await blank.evaluateOnNewDocument(countTimers);
    await blank.goto("data:text/html,<canvas width=640 height=480></canvas>");
    const idleBlank = await idle(blank, blankCdp);
    await blank.close();

    await h.openGame(page, server.url, kSeed);
    const idleTitle = await idle(page, cdp);
    await h.typeKeys(page, ["Space"]);
    const idleMenu = await idle(page, cdp);
    await h.typeKeys(page, h.parseKeys("n Enter \"Hero\" Enter"));
    const idleGame = await idle(page, cdp);

    const [there, back] = await chooseWalk(page);
    const perKey = [];
    let presents = 0;
    const busyBefore = await busySeconds(cdp);
    for (let i = 0; i < kMoves; ++i) {
      const before = await page.evaluate(() => Module.gravemire.presents);
      await h.pressKey(page, i % 2 === 0 ? there : back);
      const {keyAt, shownAt, count} = await page.evaluate(
          () => ({keyAt: window.keyAt, shownAt: Module.gravemire.keyPresentEnd, count: Module.gravemire.presents}));
      if (count > before) perKey.push(shownAt - keyAt);
      presents += count - before;
    }
    const busyPerKey = 1000 * (await busySeconds(cdp) - busyBefore) / kMoves;
    // The same round of a key without the game's work: a key no command takes.
    const ignoredBefore = await busySeconds(cdp);
    for (let i = 0; i < 100; ++i) await h.pressKey(page, "j");
    const busyPerIgnoredKey = 1000 * (await busySeconds(cdp) - ignoredBefore) / 100;

    console.log(`site ${path.resolve(site)}, seed ${kSeed}, chromium ${await browser.version()}`);
    console.log(`navigation to the title on the canvas: median ${fixed(median(firstFrames), 0)} ms of ${kRuns} ` +
                `(${firstFrames.map(v => fixed(v, 0)).join(", ")})   target at most 500 ms`);
    console.log(`bytes loaded (${files}): ${bytes} (${fixed(bytes / 1024, 1)} KB), gzipped ${gzipped} ` +
                `(${fixed(gzipped / 1024, 1)} KB)   target at most 700 KB gzipped`);
    console.log(`walk of ${kMoves} moves ${there}/${back}: ${presents} presents; key event to the end of the ` +
                `present that shows it: median ${fixed(median(perKey))} ms, mean ` +
                `${fixed(perKey.reduce((a, b) => a + b, 0) / perKey.length)} ms, slowest ${fixed(Math.max(...perKey))} ms` +
                `   target at most 2 ms`);
    console.log(`tab main thread busy per move, everything the page did (the test's own calls, the ` +
                `browser's key events, the game's turn and its shot animations): ${fixed(busyPerKey)} ms; ` +
                `per key no command takes: ${fixed(busyPerIgnoredKey)} ms`);
    const shown = i => `${fixed(i.percent, 1)} % (${fixed(i.percent, 3)}, ${i.wakes} wakes)`;
    console.log(`tab CPU over ${kIdleSeconds} s: title ${shown(idleTitle)}, menu ${shown(idleMenu)}, ` +
                `in a game ${shown(idleGame)}   target 0.0 %; a blank page: ${shown(idleBlank)}`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch(e => {
  console.error(e);
  process.exit(1);
});
