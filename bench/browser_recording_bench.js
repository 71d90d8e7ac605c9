// A long game recorded in the page: the bot game of bench/recording_bench.cpp
// (20,000 keys) played in headless chromium, each key sent as soon as the game
// waits; the size of its recording as the page compressed it once the game
// ended, and of its Share link's fragment; and that gravemire-run replays it.
//
//   node bench/browser_recording_bench.js SITE RUNNER [KEYS]
"use strict";

const {execFileSync} = require("child_process");
const fs = require("fs");
const path = require("path");
const h = require("../tests/browser/harness");

const [site, runnerArgument, keysArgument] = process.argv.slice(2);
const runner = path.resolve(runnerArgument || "");
const kKeys = Number(keysArgument || 20000);

// The bot of recording_bench.cpp's longGame, key for key (names of keyTexts, or characters).
function longGame(keys) {
  const script = [" ", "n", "Enter"];
  const type = text => {
    for (const c of text) script.push(c);
    script.push("Enter");
  };
  type("Bench");
  script.push("v");
  type("zorbleplunk");
  type("q");
  for (let i = 0; i < 300; ++i) script.push("6");
  const steps = ["Up", "Right", "Down", "Left", "Home", "PgDn", "End", "PgUp"];
  let state = 12345;
  while (script.length < keys - 1) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    const r = (state >>> 16) % 100;
    if (r < 10) script.push("4");
    else if (r < 14) script.push("s");
    else if (r < 15) script.push("3");
    else script.push(steps[r % 8]);
  }
  script.push("Q");
  return script;
}

(async () => {
  const server = await h.serveSite(path.resolve(site));
  const browser = await h.startBrowser();
  try {
    const page = await browser.newPage();
    await h.openGame(page, server.url, 2026);
    const started = Date.now();
    // Driven inside the page, looked at from here now and then: a call that
    // waited for the whole game would outlast the protocol's timeout.
    await page.evaluate(keys => {
      const g = Module.gravemire;
      window.benchSent = 0;
      const step = () => {
        if (!document.getElementById("ended").hidden) return;
        // onChange comes as the wait begins: the key goes once the game is asleep.
        if (g.waiting && window.benchSent < keys.length) {
          const name = keys[window.benchSent++];
          queueMicrotask(() => g.sendKey(g.keyTexts[name] || name));
        }
        g.onChange = step;
      };
      step();
    }, longGame(kKeys));
    while (!(await page.evaluate(h.hasEnded))) await new Promise(resolve => setTimeout(resolve, 1000));
    const sent = await page.evaluate(() => window.benchSent);
    const seconds = (Date.now() - started) / 1000;
    const file = await page.evaluate(() => {
      const name = FS.readdir("/gravemire/recordings").find(n => n.endsWith(".grvrec"));
      const bytes = FS.readFile(`/gravemire/recordings/${name}`);
      return {name, bytes: Array.from(bytes), fragment: Module.gravemireReplays.base64url(bytes).length};
    });
    const bytes = Buffer.from(file.bytes);
    console.log(`keys sent: ${sent} in ${seconds.toFixed(1)} s`);
    console.log(`recording: ${bytes.length} bytes (${(bytes.length / 1000).toFixed(1)} KB), ` +
                `${(bytes.length / sent).toFixed(2)} bytes a key`);
    console.log(`Share link's fragment: ${file.fragment} characters (${(file.fragment / 1000).toFixed(1)} KB)` +
                "   target at most 24 KB");
    const dir = h.scratch();
    fs.writeFileSync(path.join(dir, file.name), bytes);
    execFileSync(runner, ["--replay", file.name, "--screen", "last.txt"], {cwd: dir, stdio: "ignore"});
    console.log(`gravemire-run replays it: its last page is ${fs.readFileSync(path.join(dir, "last.txt"), "utf8").split("\n").length} rows`);
  } finally {
    await browser.close();
    server.close();
  }
})().catch(e => {
  console.error(e);
  process.exit(1);
});
