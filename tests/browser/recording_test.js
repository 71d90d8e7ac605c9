// Recordings in the page: a game played in the browser replays on the desktop
// (gravemire-run --replay) to the runner's last page and saved pair; its
// Download is its bytes, its Share link replays it in a new page, and it is
// kept in IndexedDB and listed with a Watch link; a desktop recording replays
// in the page from a #replay= link and from a dropped file; a bad link gets
// its one sentence where the game would be.
//
//   node recording_test.js SITE RUNNER CASE...
//   CASE: played_in_page desktop_in_page take_over bad_links
"use strict";

const assert = require("assert");
const {execFileSync} = require("child_process");
const fs = require("fs");
const path = require("path");
const h = require("./harness");

const [site, runnerArgument, ...cases] = process.argv.slice(2);
const runner = path.resolve(runnerArgument || "");

const kSeed = 5;
const kPlay = "Space n Enter \"Hero\" Enter Down Down Right Right W Right Down Q";

const base64url = bytes => Buffer.from(bytes).toString("base64url");

// The runner's last page (text) and saved pair for the seed and keys, played in
// dir; with record, its recording too.
function runnerGame(dir, seed, script, record) {
  fs.writeFileSync(path.join(dir, "script.keys"), script);
  const args = ["--seed", String(seed), "--keys", "script.keys", "--screen", "screen.txt", "--png", "last.png"];
  if (record) args.push("--record", record);
  execFileSync(runner, args, {cwd: dir, stdio: "ignore"});
  return {screen: fs.readFileSync(path.join(dir, "screen.txt"), "utf8"), pair: () => pairIn(dir),
          picture: h.pngPixels(path.join(dir, "last.png")).pixels};
}

function pairIn(dir) {
  return ["grvlvl.dat", "grvply.dat"].map(name => fs.readFileSync(path.join(dir, name)).toString("base64"));
}

// The recording replayed by the runner: its last page and the pair it saved last.
function replayedOnDesktop(file) {
  const dir = path.dirname(file);
  const saved = fs.mkdtempSync(path.join(dir, "saved-"));
  execFileSync(runner, ["--replay", file, "--screen", "replayed.txt", "--save-dir", saved],
               {cwd: dir, stdio: "ignore"});
  return {screen: fs.readFileSync(path.join(dir, "replayed.txt"), "utf8"), pair: pairIn(saved)};
}

const recordingsInPage = page => page.evaluate(() => {
  try {
    // The games' recordings, named after their characters; not one of a title still shown.
    return FS.readdir("/gravemire/recordings").filter(name => /^[^_]*_[^_]*_.*\.grvrec$/.test(name)).sort();
  } catch (e) {
    return [];
  }
});

// Waits for the replay, runs it to the end and comes back once the replayed game is over.
async function replayToTheEnd(page, what) {
  await h.until(page, () => !document.getElementById("replay-state").hidden, `${what}: the replay`);
  await page.keyboard.press("e");
  await h.until(page, () => document.getElementById("replay-state").textContent.includes("the game is over"),
                `${what}: the replayed game over`);
}

function assertSamePicture(actual, expected, what) {
  const difference = h.comparePictures(actual, expected);
  assert.strictEqual(difference, "", `${what}: ${difference}`);
}

// The CRC-32 of the file's header and blocks.
function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xEDB88320 & -(c & 1));
  }
  return ~c >>> 0;
}

const tests = {
  async played_in_page(browser, url) {
    const dir = h.scratch();
    const expected = runnerGame(dir, kSeed, kPlay);
    let page = await browser.newPage();
    const errors = await h.openGame(page, url, kSeed);
    // Cases run in one browser share its storage: what an earlier one kept is left out.
    const before = await recordingsInPage(page);
    await h.typeKeys(page, h.parseKeys(kPlay));
    await h.until(page, h.hasEnded, "the ended line");
    const names = (await recordingsInPage(page)).filter(name => !before.includes(name));
    assert.strictEqual(names.length, 1, `one recording: ${names}`);
    assert.match(names[0], /^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_Hero\.grvrec$/);
    const bytes = Buffer.from(await page.evaluate(name => Array.from(FS.readFile(`/gravemire/recordings/${name}`)),
                                                  names[0]));
    // Compressed whole once the game ended: the header and one last block.
    assert.strictEqual(bytes[20], "F".charCodeAt(0), "one last block");
    assert.strictEqual(bytes.readUInt32LE(21) + 29, bytes.length, "one block");
    const file = path.join(dir, names[0]);
    fs.writeFileSync(file, bytes);
    const replayed = replayedOnDesktop(file);
    assert.strictEqual(replayed.screen, expected.screen, "the desktop replay's last page");
    assert.deepStrictEqual(replayed.pair, expected.pair(), "the desktop replay's saved pair");

    // The list of games, and Download's bytes.
    const listed = await page.evaluate(() => Array.from(document.querySelectorAll("#games li"), li => li.textContent));
    assert.strictEqual(listed.length, Math.min(before.length + 1, 10));
    assert.match(listed[0], /Hero, level 1, \d+ experience, quit, 16 keysWatch$/);
    const downloads = fs.mkdtempSync(path.join(dir, "downloads-"));
    const session = await page.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: downloads});
    await page.click("#download");
    const downloaded = path.join(downloads, names[0]);
    // The file can be seen before the browser has written all of it.
    const written = () => fs.existsSync(downloaded) && fs.statSync(downloaded).size >= bytes.length;
    for (let i = 0; i < 400 && !written(); ++i) await new Promise(r => setTimeout(r, 25));
    assert.ok(fs.readFileSync(downloaded).equals(bytes), "Download gives the recording's bytes");

    // Share: a link that replays the game in a new page.
    await page.click("#share");
    const link = await page.evaluate(() => document.querySelector("#share-link input").value);
    assert.strictEqual(link, `${url}#replay=${base64url(bytes)}`);
    assert.deepStrictEqual(errors, [], "errors in the page");
    await page.close();
    page = await browser.newPage();
    await page.goto(link);
    await replayToTheEnd(page, "the shared link");
    assertSamePicture(await h.canvasPixels(page), expected.picture, "the shared link's last page");
    // The replay wrote nothing: the one recording, kept in IndexedDB, and the
    // page loaded it back with the list of games.
    assert.deepStrictEqual(await recordingsInPage(page), [...before, ...names].sort());
    await page.keyboard.press("q");
    await h.until(page, h.hasEnded, "the ended line after the replay");
    assert.strictEqual(await page.evaluate(() => document.getElementById("ended-line").textContent),
                       "The replay has ended.");
    assert.strictEqual(await page.evaluate(() => document.querySelectorAll("#games .watch-game").length),
                       Math.min(before.length + 1, 10));
    // Watch from the list (the newest first) plays it again.
    await page.click("#games .watch-game");
    await replayToTheEnd(page, "Watch");
    assertSamePicture(await h.canvasPixels(page), expected.picture, "Watch's last page");
  },

  async desktop_in_page(browser, url) {
    const dir = h.scratch();
    const record = path.join(dir, "desktop.grvrec");
    const expected = runnerGame(dir, kSeed, kPlay, record);
    const bytes = fs.readFileSync(record);

    // Dropped on the title screen, where nothing is lost.
    let page = await browser.newPage();
    let errors = await h.openGame(page, url, kSeed);
    const before = await recordingsInPage(page);
    await page.evaluate(text => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(text), c => c.charCodeAt(0))], "desktop.grvrec"));
      document.dispatchEvent(new DragEvent("drop", {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, bytes.toString("base64"));
    await replayToTheEnd(page, "the dropped file");
    assertSamePicture(await h.canvasPixels(page), expected.picture, "the dropped file's last page");
    assert.deepStrictEqual(await recordingsInPage(page), before, "neither the title left nor the replay writes a recording");
    assert.deepStrictEqual(errors, [], "errors in the page");
    await page.close();

    // Opened as a link.
    page = await browser.newPage();
    errors = [];
    page.on("pageerror", e => errors.push(String(e)));
    await page.goto(`${url}#replay=${base64url(bytes)}`);
    await replayToTheEnd(page, "the link");
    assertSamePicture(await h.canvasPixels(page), expected.picture, "the link's last page");
    assert.deepStrictEqual(errors, [], "errors in the page");
  },

  // A recording cut short stops at its end, where t takes over: the game plays
  // on live, records itself from the start, and replays as the whole game.
  async take_over(browser, url) {
    const dir = h.scratch();
    const [head, tail] = kPlay.split(" W ");
    const record = path.join(dir, "cut.grvrec");
    runnerGame(dir, kSeed, head, record);
    const expected = runnerGame(dir, kSeed, kPlay);
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", e => errors.push(String(e)));
    await page.goto(`${url}#replay=${base64url(fs.readFileSync(record))}`);
    await h.until(page, () => document.getElementById("replay-state").textContent.includes("at the end of the recording"),
                  "the end of the recording");
    const before = await recordingsInPage(page);
    await page.keyboard.press("t");
    await h.until(page, () => document.getElementById("replay-state").hidden && Module.gravemire.inProgress,
                  "the game taken over");
    await h.typeKeys(page, h.parseKeys(`W ${tail}`));
    await h.until(page, h.hasEnded, "the ended line");
    assert.strictEqual(await page.evaluate(() => document.getElementById("ended-line").textContent),
                       "The game has ended.");
    const names = (await recordingsInPage(page)).filter(name => !before.includes(name));
    assert.strictEqual(names.length, 1, `one recording: ${names}`);
    const file = path.join(dir, names[0]);
    fs.writeFileSync(file, Buffer.from(await page.evaluate(name => Array.from(FS.readFile(`/gravemire/recordings/${name}`)),
                                                           names[0])));
    const replayed = replayedOnDesktop(file);
    assert.strictEqual(replayed.screen, expected.screen, "the whole game's last page");
    assert.deepStrictEqual(replayed.pair, expected.pair(), "the whole game's saved pair");
    assert.deepStrictEqual(errors, [], "errors in the page");
  },

  async bad_links(browser, url) {
    const dir = h.scratch();
    const record = path.join(dir, "good.grvrec");
    runnerGame(dir, 1, "Space n Enter \"Hero\" Enter S + Q", record);
    const good = fs.readFileSync(record);
    const newer = Buffer.from(good);
    newer.writeUInt16LE(3, 8);
    newer.writeUInt32LE(crc32(newer.subarray(0, 16)), 16);
    const damaged = Buffer.from(good);
    damaged[25] ^= 0x40;
    const kCases = [
      ["not base64url", "a+b/c", "The link's recording is damaged: it is not base64url."],
      ["foreign", base64url(Buffer.from("<html>hello</html>")), "The recording in the link is not a Gravemire recording."],
      ["cut in its header", base64url(good.subarray(0, 12)), "The recording in the link is cut short: it ends inside its header."],
      ["cut in a block", base64url(good.subarray(0, good.length - 3)), "The recording in the link is cut short: it ends inside a block."],
      ["damaged", base64url(damaged), "The recording in the link is damaged: a block does not check out."],
      ["newer", base64url(newer),
       "The recording in the link was made by a newer Gravemire (recording version 3); this one reads version 2."],
    ];
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", e => errors.push(String(e)));
    let before = null;
    for (const [name, fragment, sentence] of kCases) {
      // After the first, only the fragment changes: the page takes the new link without loading again.
      await page.goto(`${url}#replay=${fragment}`);
      try {
        await h.until(page, s => document.getElementById("sentence").textContent === s, name, 10000, sentence);
      } catch (e) {
        const shown = await page.evaluate(() => document.getElementById("sentence").textContent);
        assert.fail(`${name}: "${shown}" instead of "${sentence}"`);
      }
      assert.ok(await page.evaluate(h.hasEnded), `${name}: the ended line offers a game`);
      if (before === null) before = await recordingsInPage(page);
    }
    assert.deepStrictEqual(await recordingsInPage(page), before, "nothing written");
    assert.deepStrictEqual(errors, [], "errors in the page");
    // Play again plays a game where the sentence was.
    await page.click("#again");
    await h.until(page, h.waitingForKey, "the title");
    assert.strictEqual(await page.evaluate(() => document.getElementById("sentence").hidden), true);
  },
};

h.runCases(site, tests, cases);
