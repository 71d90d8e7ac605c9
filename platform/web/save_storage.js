// The save folder of the browser game (put before game.js by the build): one
// game per site, and the pair kept in IndexedDB.
//
// The game saves into a folder in memory, as on the desktop; this keeps the
// pair there and in IndexedDB the same. IndexedDB commits a transaction whole
// or not at all, so both files go into it in one transaction, and the pair
// comes back out of it in one: a save that fails or is cut short leaves the
// pair that was there. A second tab of the site would share that store and
// replace the first tab's game; a Web Lock held for the page's life keeps it to
// one game at a time, as the lock file does in a desktop folder.
//
// The folder's other files, the games' recordings in recordings/ and the list
// of games played, are kept in a store of their own, one entry a file, written
// in the background whenever the game has written one.
"use strict";
// (Emscripten's minifier of this version takes no destructuring in loops.)

Module.gravemireStorage = (() => {
  const kLock = "gravemire-game";
  const kDatabase = "gravemire";
  const kStore = "pair";
  const kFiles = ["grvlvl.dat", "grvply.dat"];
  const kOtherFiles = "files";
  // Only these names are files of the folder; anything else in the store is left out.
  const kOtherFileName = /^(grvgames\.txt|recordings\/[A-Za-z0-9_.-]+\.grvrec)$/;
  // The longest a save may take before it is told as failed: a transaction that
  // neither completes nor aborts would otherwise hold the game for good.
  const kLongestMs = 8000;
  // A reloaded page asks for the lock a moment before the page it replaces has
  // let it go: that is no other tab.
  const kReloadGraceMs = 700;
  // Where the page's first versions kept the pair (emscripten's IDBFS).
  const kOldDatabase = "/gravemire", kOldStore = "FILE_DATA";

  let database = null;  // the open database, as a promise
  let stored = {};      // what IndexedDB holds, by file name, as last read or written

  const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

  // A line at the foot of the page, with a button when one is given.
  function notice(text, button) {
    let line = document.getElementById("elsewhere");
    if (!line) {
      line = document.createElement("div");
      line.id = "elsewhere";
      line.style.cssText = "position:fixed;left:0;right:0;bottom:0;padding:0.8em;text-align:center;background:#000c";
      document.body.appendChild(line);
    }
    line.textContent = text;
    if (!button) return null;
    const press = document.createElement("button");
    press.id = "play-here";
    press.type = "button";
    press.textContent = button;
    press.style.cssText = "margin-left:1em;font:inherit";
    line.appendChild(press);
    press.focus();
    return new Promise(resolve => press.addEventListener("click", resolve, {once: true}));
  }

  // Resolves once this tab may play: at once when no other tab of the site
  // plays, else once the other tab is closed and the player chose to play here.
  // Until then the tab touches nothing.
  async function holdSiteGame() {
    if (!navigator.locks) {
      console.warn("gravemire: this browser has no Web Locks here; another tab of the site could replace this game's saves");
      return;
    }
    let granted;
    const held = new Promise(resolve => { granted = resolve; });
    try {
      navigator.locks.request(kLock, () => {
        granted();
        return new Promise(() => {});  // held until the page goes
      }).catch(e => {
        console.error("gravemire: the one-game lock:", e);
        granted();
      });
    } catch (e) {
      console.error("gravemire: the one-game lock:", e);
      return;
    }
    if (await Promise.race([held.then(() => true), sleep(kReloadGraceMs).then(() => false)])) return;
    notice("A game is running in another tab. Close it to play here.");
    await held;
    await notice("The other tab is closed.", "Play here");
    document.getElementById("elsewhere").remove();
    const canvas = document.getElementById("screen");
    if (canvas) canvas.focus();
  }

  function openDatabase() {
    if (database) return database;
    database = new Promise(resolve => {
      if (typeof indexedDB === "undefined" || !indexedDB) return resolve(null);
      let request;
      try {
        request = indexedDB.open(kDatabase, 2);
      } catch (e) {
        console.error("gravemire: the browser refuses its storage:", e);
        return resolve(null);
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(kStore)) db.createObjectStore(kStore);
        if (!db.objectStoreNames.contains(kOtherFiles)) db.createObjectStore(kOtherFiles);
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another page that needs a newer layout, or storage cleared: open again next time.
        db.onversionchange = () => { db.close(); database = null; };
        db.onclose = () => { database = null; };
        resolve(db);
      };
      request.onerror = () => {
        console.error("gravemire: the browser refuses its storage:", request.error);
        resolve(null);
      };
      request.onblocked = () => resolve(null);
      setTimeout(() => resolve(null), kLongestMs);
    }).then(db => {
      if (!db) database = null;
      return db;
    });
    return database;
  }

  // Runs work(store) in one transaction: true once it has completed, false on
  // an error, an abort, an exception from work, or when it took too long.
  function inTransaction(db, storeName, mode, work) {
    return new Promise(resolve => {
      let transaction = null, settled = false;
      const settle = ok => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        resolve(ok);
      };
      const abort = () => {
        try {
          if (transaction) transaction.abort();
        } catch (e) {}  // already finished
      };
      const timer = setTimeout(() => {
        console.error("gravemire: the browser's storage did not answer in time");
        abort();
        settle(false);
      }, kLongestMs);
      try {
        transaction = mode === "readwrite" ? db.transaction(storeName, mode, {durability: "strict"})
                                           : db.transaction(storeName, mode);
        transaction.oncomplete = () => settle(true);
        transaction.onerror = event => {
          console.error("gravemire: the browser's storage failed:", event.target.error);
          settle(false);
        };
        transaction.onabort = () => settle(false);
        work(transaction.objectStore(storeName));
      } catch (e) {
        // A put() that throws leaves the transaction open: what went in before it must not commit.
        console.error("gravemire: the browser's storage failed:", e);
        abort();
        settle(false);
      }
    });
  }

  // Reads the given keys in one transaction; null when that failed.
  async function readKeys(db, storeName, keys) {
    const values = {};
    const read = await inTransaction(db, storeName, "readonly", store => {
      for (const key of keys) {
        const request = store.get(key);
        request.onsuccess = () => { values[key] = request.result; };
      }
    });
    return read ? values : null;
  }

  // Only a file's bytes are a file; anything else at a name (edited by hand,
  // or left by something else) is left out, and the game finds no such file.
  function bytesOf(value, name) {
    if (value instanceof Uint8Array) return value;
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (value !== undefined) console.warn(`gravemire: the stored ${name} is not a file; it is left out`);
    return null;
  }

  // A pair saved by the first versions of the page, read once to carry over; never changed.
  async function oldPair() {
    try {
      if (!indexedDB.databases || !(await indexedDB.databases()).some(d => d.name === kOldDatabase)) return null;
      const db = await new Promise(resolve => {
        const request = indexedDB.open(kOldDatabase);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => resolve(null);
      });
      if (!db) return null;
      const keys = kFiles.map(name => `${kOldDatabase}/${name}`);
      const values = db.objectStoreNames.contains(kOldStore) ? await readKeys(db, kOldStore, keys) : null;
      db.close();
      if (!values) return null;
      const pair = {};
      for (let i = 0; i < kFiles.length; ++i) {
        const entry = values[keys[i]];
        const bytes = bytesOf(entry && entry.contents, kFiles[i]);
        if (!bytes) return null;
        pair[kFiles[i]] = bytes;
      }
      return pair;
    } catch (e) {
      return null;
    }
  }

  function putInFolder(folder, files) {
    for (const name of kFiles) {
      const path = `${folder}/${name}`;
      try {
        if (files[name]) FS.writeFile(path, files[name]);
        else if (FS.analyzePath(path).exists) FS.unlink(path);
      } catch (e) {
        console.error(`gravemire: ${path}:`, e);
      }
    }
  }

  // Fills the folder with the stored pair. 0 when the browser keeps no storage
  // for the page: saves then fail.
  async function readPair(folder) {
    stored = {};
    const db = await openDatabase();
    if (!db) return 0;
    const values = await readKeys(db, kStore, kFiles);
    if (!values) return 1;  // told on the console; a save may still store a pair
    for (const name of kFiles) {
      const bytes = bytesOf(values[name], name);
      if (bytes) stored[name] = bytes;
    }
    if (!stored[kFiles[0]] && !stored[kFiles[1]]) stored = (await oldPair()) || {};
    putInFolder(folder, stored);
    await readOtherFiles(db, folder);
    return 1;
  }

  // The recordings and the list of games into the folder; what cannot be read is told and left out.
  async function readOtherFiles(db, folder) {
    const entries = [];
    const read = await inTransaction(db, kOtherFiles, "readonly", store => {
      const request = store.openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) return;
        entries.push({name: cursor.key, value: cursor.value});
        cursor.continue();
      };
    });
    if (!read) return;
    try {
      FS.mkdir(`${folder}/recordings`);
    } catch (e) {}
    for (const entry of entries) {
      const bytes = typeof entry.name === "string" && kOtherFileName.test(entry.name) ? bytesOf(entry.value, entry.name) : null;
      if (!bytes) continue;
      try {
        FS.writeFile(`${folder}/${entry.name}`, bytes);
      } catch (e) {
        console.error(`gravemire: ${entry.name}:`, e);
      }
    }
  }

  // Stores one of the folder's other files as it is now, in the background;
  // writes are kept in the order they were asked for.
  let storing = Promise.resolve();
  function storeFile(folder, name) {
    if (!kOtherFileName.test(name)) return;
    let bytes;
    try {
      bytes = FS.readFile(`${folder}/${name}`);
    } catch (e) {
      console.error(`gravemire: ${name}:`, e);
      return;
    }
    storing = storing.then(async () => {
      const db = await openDatabase();
      if (!db || !(await inTransaction(db, kOtherFiles, "readwrite", store => store.put(bytes, name))))
        console.error(`gravemire: ${name} could not be kept in the browser's storage`);
    });
  }

  // Stores the folder's pair, both files in one transaction: 1 once it has
  // completed, else 0 with the folder put back to the pair that is stored, so
  // that a load in this tab gives what a reload would.
  async function storePair(folder) {
    const files = {};
    try {
      for (const name of kFiles) files[name] = FS.readFile(`${folder}/${name}`);
    } catch (e) {
      console.error("gravemire: the save folder:", e);
      return 0;
    }
    const db = await openDatabase();
    const done = db !== null && await inTransaction(db, kStore, "readwrite", store => {
      for (const name of kFiles) store.put(files[name], name);
    });
    if (done) {
      stored = files;
      return 1;
    }
    putInFolder(folder, stored);
    return 0;
  }

  return {holdSiteGame, readPair, storePair, storeFile};
})();
