// The page's side of recordings: a #replay= link and a dropped .grvrec file
// handed to the game to replay, the ended line's Watch again, Download
// recording and Share, the last games played with their Watch links, and the
// replay's state with the viewer's controls while a recording plays.
// The game reads and judges every recording itself (one sentence for a bad
// one); this only moves bytes.
"use strict";

Module.gravemireReplays = (() => {
  // Longer links are cut by mail programs, chats and some browsers' address
  // bars; such a recording is offered as a file instead.
  const kLongestLink = 65536;
  // As the game's reader: a bigger file is damage, not a game.
  const kLargestFile = 64 * 1024 * 1024;
  const kSaveFolder = "/gravemire";
  const kLinkName = "the recording in the link";
  // The viewer's controls as buttons: the key each sends, and its label.
  const kControls = [[" ", "Pause"], [".", "Step"], ["-", "Slower"], ["+", "Faster"], ["e", "To the end"],
                     ["t", "Take over"], ["q", "Quit"]];

  let pending = null;  // {bytes, name, error} asked for and not yet taken by the game
  let given = null;    // the recording last given to the game: {bytes, fileName}
  let offered = null;  // the one the ended line offers: {bytes, fileName}

  const $ = id => document.getElementById(id);

  function base64url(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  // The bytes, or null when the text is no base64url.
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    try {
      const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      return bytes;
    } catch (e) {
      return null;
    }
  }

  function notice(text) {
    const line = $("replay-notice");
    line.textContent = text;
    line.hidden = false;
    clearTimeout(notice.timer);
    notice.timer = setTimeout(() => { line.hidden = true; }, 5000);
  }

  // Hands a recording to the game: at once at the ended line, the title, the
  // menu or in a replay; a game under way is not thrown away for it.
  function ask(request, fileName) {
    const g = Module.gravemire || {};
    if (g.inProgress) {
      notice("Finish or quit this game to watch a recording.");
      return false;
    }
    pending = request;
    given = request.bytes ? {bytes: request.bytes, fileName} : null;
    if (api.onRequest) api.onRequest();
    else if (g.wake) {
      const wake = g.wake;
      g.wake = null;
      wake();
    }
    return true;
  }

  function fromAddress() {
    if (!location.hash.startsWith("#replay=")) return false;
    const bytes = fromBase64url(location.hash.slice("#replay=".length));
    if (!bytes) return ask({name: kLinkName, error: `The link's recording is damaged: it is not base64url.`});
    return ask({bytes, name: kLinkName}, "gravemire-replay.grvrec");
  }

  function dropped(file) {
    const name = `the recording ${file.name}`;
    if (file.size > kLargestFile) return ask({name, error: `The recording ${file.name} is too big to be a Gravemire recording.`});
    file.arrayBuffer().then(buffer => ask({bytes: new Uint8Array(buffer), name}, file.name),
                            () => ask({name, error: `The file ${file.name} cannot be read.`}));
    return true;
  }

  function download(bytes, fileName) {
    const url = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    const link = document.createElement("a");
    link.href = url;
    link.download = fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function share() {
    if (!offered) return;
    const box = $("share-link");
    const field = box.querySelector("input");
    const said = box.querySelector("span");
    const link = `${location.origin}${location.pathname}#replay=${base64url(offered.bytes)}`;
    box.hidden = false;
    if (link.length > kLongestLink) {
      field.hidden = true;
      said.textContent = `This game is too long for a link (${link.length} characters, at most ${kLongestLink}): ` +
                         "download the recording and send the file.";
      return;
    }
    field.hidden = false;
    field.value = link;
    field.select();
    said.textContent = "The link is copied.";
    const copied = navigator.clipboard && navigator.clipboard.writeText(link);
    if (copied) copied.catch(() => { said.textContent = "Copy the link:"; });
    else said.textContent = "Copy the link:";
  }

  function fileOf(path) {
    try {
      return FS.readFile(`${kSaveFolder}/${path}`);
    } catch (e) {
      return null;
    }
  }

  // path: the recording of the save folder the line offers; replayed: the one last given is.
  function showEnded(headline, path, sentence, replayed) {
    $("ended-line").textContent = headline;
    offered = path ? {bytes: fileOf(path), fileName: path.replace(/^.*\//, "")} : replayed ? given : null;
    if (offered && !offered.bytes) offered = null;
    for (const id of ["watch", "download", "share"]) $(id).hidden = !offered;
    $("share-link").hidden = true;
    const sentenceBox = $("sentence");
    sentenceBox.textContent = sentence;
    sentenceBox.hidden = !sentence;
    Module.gravemire.canvas.style.visibility = sentence ? "hidden" : "";
    const games = $("games");
    games.textContent = "";
    for (const game of api.listed) {
      const row = document.createElement("li");
      row.textContent = game.text;
      if (game.file) {
        const watch = document.createElement("button");
        watch.type = "button";
        watch.className = "watch-game";
        watch.textContent = "Watch";
        watch.addEventListener("click", () => {
          const bytes = fileOf(game.file);
          if (bytes) ask({bytes, name: `the recording ${game.file.replace(/^.*\//, "")}`}, game.file.replace(/^.*\//, ""));
        });
        row.appendChild(watch);
      }
      games.appendChild(row);
    }
    games.hidden = api.listed.length === 0;
  }

  function hideEnded() {
    $("sentence").hidden = true;
    Module.gravemire.canvas.style.visibility = "";
    // A new game is no longer the link's replay.
    if (location.hash.startsWith("#replay=") && !pending) history.replaceState(null, "", location.pathname + location.search);
  }

  function showState(text) {
    const bar = $("replay-state");
    bar.hidden = !text;
    bar.querySelector("span").textContent = text;
  }

  function setUp() {
    $("watch").addEventListener("click", () => {
      if (offered) ask({bytes: offered.bytes, name: `the recording ${offered.fileName}`}, offered.fileName);
    });
    $("download").addEventListener("click", () => { if (offered) download(offered.bytes, offered.fileName); });
    $("share").addEventListener("click", share);
    const bar = $("replay-state");
    for (const control of kControls) {
      const key = control[0], label = control[1];
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = label;
      button.dataset.key = key;
      // The key goes to the viewer as the keyboard's would; the game's canvas keeps the focus.
      button.addEventListener("click", () => {
        if (Module.gravemire.sendKey) Module.gravemire.sendKey(key);
        Module.gravemire.canvas.focus();
      });
      bar.appendChild(button);
    }
    document.addEventListener("dragover", event => {
      if (event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files")) event.preventDefault();
    });
    document.addEventListener("drop", event => {
      const files = event.dataTransfer ? event.dataTransfer.files : null;
      if (!files || files.length === 0) return;
      event.preventDefault();
      dropped(files[0]);
    });
    addEventListener("hashchange", fromAddress);
    fromAddress();
  }

  const api = {
    listed: [],
    onRequest: null,
    pending: () => pending,
    taken: () => { pending = null; },
    showEnded, hideEnded, showState, base64url, kLongestLink,
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", setUp);
  else setUp();
  return api;
})();
