// The page's sound, read through its own audio graph: after "S" and a fight
// the effects reached the page's output, and after "S" again nothing plays.
// An AudioWorklet tap, served over http beside the site, reads the samples.
//
//   node sound_test.js SITE
"use strict";

const assert = require("assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const h = require("./harness");

const [siteArgument] = process.argv.slice(2);
const site = path.resolve(siteArgument || "");

// The fight of the golden script: the walk up to the fungus, then six blows.
const kSeed = 20261220;
const kWalk = h.parseKeys(`Space n
r r Enter "Ostrevane Seeker" Enter
Down Down Right Right PgDn Home Left Up End
Right Right Right Down Down`);
const kFight = h.parseKeys("Home*6");

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The site's files with the tap beside them, in a folder of this run's own.
function siteWithTap() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gravemire-sound-"));
  for (const name of fs.readdirSync(site)) fs.symlinkSync(path.join(site, name), path.join(dir, name));
  fs.copyFileSync(path.join(__dirname, "sound_tap.js"), path.join(dir, "sound_tap.js"));
  return dir;
}

// Taps the effects and the whole output; what each heard is kept in the page.
async function tapTheGraph(page) {
  await page.evaluate(async () => {
    const a = Module.gravemire.audio;
    await a.context.audioWorklet.addModule("sound_tap.js");
    window.heard = {};
    for (const name of ["effects", "output"]) {
      const tap = new AudioWorkletNode(a.context, "sound-tap");
      window.heard[name] = {blocks: 0, heard: 0, peak: 0};
      tap.port.onmessage = e => { window.heard[name] = e.data; };
      a[name].connect(tap);
      tap.connect(a.context.destination);  // pulled with the rest of the graph
    }
  });
}

const heard = page => page.evaluate(() => JSON.parse(JSON.stringify(window.heard)));

async function main() {
  const dir = siteWithTap();
  const server = await h.serveSite(dir);
  const browser = await h.startBrowser(["--autoplay-policy=no-user-gesture-required"]);
  try {
    const page = await browser.newPage();
    const errors = await h.openGame(page, server.url, kSeed);
    await h.typeKeys(page, kWalk);
    assert.strictEqual(await page.evaluate(() => Module.gravemire.audio), undefined,
                       "the page made sound before S");

    await h.pressKey(page, "S");
    await h.until(page, () => Module.gravemire.audio && Module.gravemire.audio.context.state === "running",
                  "the audio context to run");
    await tapTheGraph(page);
    await sleep(300);
    const beforeFight = await heard(page);
    assert.ok(beforeFight.output.heard > 0, "no music after S");
    assert.strictEqual(beforeFight.effects.heard, 0, "effects before the fight");

    await h.typeKeys(page, kFight);
    await sleep(500);
    const afterFight = await heard(page);
    const started = await page.evaluate(() => Module.gravemire.audio.effectsStarted);
    console.log(`after the fight: ${started} effects started; effects heard in ${afterFight.effects.heard} blocks, ` +
                `peak ${afterFight.effects.peak.toFixed(3)}; output peak ${afterFight.output.peak.toFixed(3)}`);
    assert.ok(started >= kFight.length, `only ${started} effects for ${kFight.length} blows`);
    assert.ok(afterFight.effects.heard > 20, "the effects did not reach the graph");
    assert.ok(afterFight.effects.peak > 0.05 && afterFight.output.peak < 1, "the effects are not heard clearly");

    await h.pressKey(page, "S");
    await h.until(page, () => Module.gravemire.audio.context.state === "suspended",
                  "the audio context to be suspended after S");
    const silenced = await heard(page);
    await sleep(300);
    const later = await heard(page);
    assert.strictEqual(later.output.blocks, silenced.output.blocks, "the graph still runs after S");
    assert.deepStrictEqual(errors, []);
    console.log("PASS browser sound");
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main().catch(e => {
  console.error(`FAIL browser sound: ${e.message}`);
  process.exit(1);
});
