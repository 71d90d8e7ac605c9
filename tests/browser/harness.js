// What the browser tests and the browser benchmark share: the site served on
// 127.0.0.1, Debian's chromium started headless through puppeteer-core, the
// game's key scripts typed key by key, and the canvas and the runner's PNG
// read as pixels.
"use strict";

const {execFileSync} = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".png": "image/png",
};

// Serves the site's files, and counts what it sent.
async function serveSite(site) {
  const served = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(site, name === "/" ? "index.html" : name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    served.push({name, bytes: body.length, gzipped: zlib.gzipSync(body, {level: 9}).length});
    response.writeHead(200, {"Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
                             "Cache-Control": "no-store"});
    response.end(body);
  });
  await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, served, close: () => server.close()};
}

// extraArgs: more of chromium's switches, for a test that needs them.
async function startBrowser(extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.GRAVEMIRE_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // CI runs as root without a display.
    args: ["--no-sandbox", "--disable-gpu", "--window-size=1280,1024", "--no-first-run",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding", ...extraArgs],
    defaultViewport: {width: 1280, height: 1024},
  });
}

// Until test() holds in the page, polling every few milliseconds; fails after a while.
async function until(page, test, what, timeoutMs = 20000, ...args) {
  try {
    await page.waitForFunction(test, {polling: 5, timeout: timeoutMs}, ...args);
  } catch (e) {
    throw new Error(`timed out waiting for ${what}`);
  }
}

const waitingForKey = () => Module.gravemire && Module.gravemire.waiting === true;
const hasEnded = () => !document.getElementById("ended").hidden;

async function openGame(page, url, seed) {
  const errors = [];
  page.on("pageerror", e => errors.push(String(e)));
  await page.goto(`${url}?seed=${seed}`);
  await until(page, waitingForKey, "the title screen");
  return errors;
}

// ---- Key scripts, as gravemire-run reads them ----------------------------------

const kNamed = {
  Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight", Home: "Home", End: "End",
  PgUp: "PageUp", PgDn: "PageDown", Insert: "Insert", Delete: "Delete", Esc: "Escape", Enter: "Enter",
  Backspace: "Backspace", Tab: "Tab", Space: "Space", Hash: "#", Quote: "\"",
};
for (let n = 1; n <= 12; ++n) kNamed[`F${n}`] = `F${n}`;

// The keys of a script as puppeteer's key names.
function parseKeys(script) {
  const keys = [];
  for (const line of script.split("\n")) {
    const tokens = line.match(/"[^"]*"|\S+/g) || [];
    for (const token of tokens) {
      if (token.startsWith("#")) break;
      if (token.startsWith("\"")) {
        for (const c of token.slice(1, -1)) keys.push(c === " " ? "Space" : c);
        continue;
      }
      const [, name, count] = token.match(/^(.+?)(?:\*(\d+))?$/);
      const key = kNamed[name] || (name.length === 1 ? name : null);
      if (!key) throw new Error(`unknown key ${token}`);
      for (let i = 0; i < (count ? Number(count) : 1); ++i) keys.push(key);
    }
  }
  return keys;
}

// Resolves once the game waits for a key and has waited more than before times
// (or has ended), without polling: the back end calls onChange.
function nextWait(before) {
  return new Promise(resolve => {
    const g = Module.gravemire;
    const check = () => {
      if ((g.waiting && g.waits > before) || !document.getElementById("ended").hidden) resolve();
      else g.onChange = check;
    };
    check();
  });
}

// Presses one key when the game waits for one, as the runner's typist does,
// and comes back when the game waits again (or the game has ended).
async function pressKey(page, key) {
  await until(page, waitingForKey, `the game to wait before ${key}`);
  const waits = await page.evaluate(() => Module.gravemire.waits);
  await page.keyboard.press(key);
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after the key ${key}`)), 20000);
  });
  try {
    await Promise.race([page.evaluate(nextWait, waits), timeout]);
  } finally {
    clearTimeout(timer);
  }
}

async function typeKeys(page, keys) {
  for (const key of keys) await pressKey(page, key);
}

// ---- Pictures -------------------------------------------------------------------

// The canvas as 0xRRGGBB per pixel.
async function canvasPixels(page) {
  // As base64: a plain array of 1.2 million numbers takes the page a while to send.
  const text = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let binary = "";
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(binary);
  });
  const rgba = Buffer.from(text, "base64");
  const pixels = new Uint32Array(rgba.length / 4);
  for (let i = 0; i < pixels.length; ++i)
    pixels[i] = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
  return pixels;
}

// An 8-bit RGB or RGBA PNG, as 0xRRGGBB per pixel.
function pngPixels(file) {
  const data = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6)) throw new Error(`${file}: not 8-bit RGB`);
      channels = body[9] === 2 ? 3 : 4;
    } else if (type === "IDAT") {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0, b = up[i], c = i >= channels ? up[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[i] = (line[i] + predictor) & 0xFF;
    }
  }
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i)
    pixels[i] = (rows[i * channels] << 16) | (rows[i * channels + 1] << 8) | rows[i * channels + 2];
  return {width, height, pixels};
}

// "" when equal, else where they first differ.
function comparePictures(actual, expected, width = 640) {
  if (actual.length !== expected.length) return `sizes differ: ${actual.length} and ${expected.length} pixels`;
  let differing = 0, first = -1;
  for (let i = 0; i < actual.length; ++i) {
    if (actual[i] === expected[i]) continue;
    if (first < 0) first = i;
    ++differing;
  }
  if (differing === 0) return "";
  const hex = v => v.toString(16).padStart(6, "0");
  return `${differing} pixels differ, the first at x ${first % width}, y ${Math.floor(first / width)}: ` +
         `${hex(actual[first])} instead of ${hex(expected[first])}`;
}

// ---- The runner's pictures ------------------------------------------------------

function scratch() { return fs.mkdtempSync(path.join(os.tmpdir(), "gravemire-browser-")); }

// The runner's final picture for a seed and script, played in dir (where it saves).
// fileBlocks, when given, caps the size of each file the runner writes (in
// 1 KiB blocks): between the picture's 901 KiB and the level file's 1,186 KiB,
// the save fails as a refusing storage makes it fail, with nothing else to tell.
function runnerPicture(runner, dir, seed, script, fileBlocks) {
  const keys = path.join(dir, "script.keys");
  fs.writeFileSync(keys, script);
  const png = path.join(dir, "runner.png");
  const args = ["--seed", String(seed), "--keys", keys, "--png", png, "--screen", path.join(dir, "screen")];
  const options = {cwd: dir, stdio: ["ignore", "ignore", "ignore"]};
  if (fileBlocks === undefined) {
    execFileSync(runner, args, options);
  } else {
    execFileSync("bash", ["-c", `trap "" XFSZ; ulimit -f ${fileBlocks}; exec "$@"`, "bash", runner, ...args], options);
  }
  return pngPixels(png).pixels;
}

// Serves the site, plays each named case of tests in one headless chromium,
// prints a line for each, and ends the process: status 1 when any failed.
function runCases(site, tests, cases) {
  (async () => {
    const server = await serveSite(path.resolve(site));
    const browser = await startBrowser();
    let failed = 0;
    try {
      for (const name of cases) {
        const started = Date.now();
        try {
          await tests[name](browser, server.url);
          console.log(`ok ${name} (${Date.now() - started} ms)`);
        } catch (e) {
          ++failed;
          console.log(`FAILED ${name}: ${e.message}`);
        }
        // A page left open holds the site's one game, which the next case's pages would wait for.
        for (const page of await browser.pages()) await page.close();
      }
    } finally {
      await browser.close();
      server.close();
    }
    process.exit(failed ? 1 : 0);
  })().catch(e => {
    console.error(e);
    process.exit(1);
  });
}

module.exports = {serveSite, startBrowser, until, waitingForKey, hasEnded, openGame, parseKeys, pressKey,
                  typeKeys, canvasPixels, pngPixels, comparePictures, scratch, runnerPicture, runCases};
