// The page side of the web display, bundled ahead of the compiled game.
// It turns the page's address into the game's options, puts the font, the
// title image and a key script into the game's file system, keeps the data
// folder in IndexedDB (shared by the page's tabs under one lock), paints the
// game's pictures into the canvas, feeds Web Audio from the game's voice,
// holds the game while the page is hidden or without the focus, and offers
// buttons in place of a keyboard on a touch screen.
//
// The page (index.html) gives Module.canvas, Module.stage (the element that
// goes fullscreen), Module.message (where errors and the status show) and
// Module.controls (the buttons, each with data-key or data-pad, and the
// initials' input).
'use strict';

Module.zantilWeb = (function () {
  var kWidth = 640, kHeight = 350;
  var web = {
    state: 'loading',  // then 'running', 'ended' or 'failed'
    frame: -1,
    display: 0, rgba: 0, cells: 0, framePtr: 0,
    sound: 0,
    held: false,       // no frame passes (hidden, or without the focus)
    closing: false,    // the page is going: the game runs to its end at once
    padsSeen: false,
    touch: false,      // the on-screen buttons are up
  };
  var canvas = Module.canvas;
  var screen = canvas.getContext('2d', { alpha: false });
  var source = document.createElement('canvas');
  source.width = kWidth;
  source.height = kHeight;
  var sourceContext = source.getContext('2d', { alpha: false });
  var multiple = 0;
  var dirty = null;  // [x0, y0, x1, y1] of the picture still to paint
  var painting = false;

  function show(text) {
    if (Module.message) Module.message.textContent = text;
  }

  // ---- options from the address ------------------------------------------
  var params = new URLSearchParams(location.search);
  var args = ['--assets=/assets', '--dir=/data'];
  ['seed', 'date', 'frames', 'volume'].forEach(function (name) {
    if (params.has(name)) args.push('--' + name + '=' + params.get(name));
  });
  function flag(name) {
    return params.has(name) && !/^(0|false|no|off)$/i.test(params.get(name));
  }
  if (flag('mute')) args.push('--mute');
  var keyScript = params.get('keys');
  if (keyScript) args.push('--keys=/keys.txt');
  if (flag('record')) args.push('--record=/record.keys');
  Module.arguments = args.concat(Module.zantilNet.args);

  Module.printErr = function (text) {
    console.error(text);
    show(text);
  };

  // ---- files --------------------------------------------------------------
  // The data folder lives in memory and is copied whole to IndexedDB after
  // every save. A save the storage has not taken yet waits in localStorage
  // (written at once, even by a closing page) with the file as the storage
  // held it before, and the next start of the page stores it.
  var kData = '/data/', kJournal = 'zantil-unstored', kScores = 'ZANTIL.SCO';
  var stored = {};   // file name -> its bytes as the storage holds them
  var writes = 0;    // saves so far; a copy to the storage clears those before it
  var syncing = Promise.resolve();
  var sharedSave = false, releaseLock = null;

  function fetchBytes(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error('cannot load ' + name + ': ' + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) { return new Uint8Array(buffer); });
  }

  // One copy between memory and storage at a time.
  var copying = false;
  function sync(populate) {
    var done = syncing.then(function () {
      return new Promise(function (resolve, reject) {
        copying = true;
        FS.syncfs(populate, function (error) { if (error) reject(error); else resolve(); });
        copying = false;
      });
    });
    syncing = done.catch(function () {});
    return done;
  }

  function dataFiles() {
    var files = {};
    FS.readdir(kData).forEach(function (name) {
      if (name !== '.' && name !== '..') files[name] = FS.readFile(kData + name);
    });
    return files;
  }

  function readStored() {
    return sync(true).then(function () { stored = dataFiles(); });
  }

  function storeFiles() {
    var upTo = writes;
    return sync(false).then(function () {
      stored = dataFiles();
      if (writes === upTo) localStorage.removeItem(kJournal);
    }, function (error) {
      console.warn('zantil: the browser storage cannot be written', error);
      show('The game\'s files could not be kept in the browser storage.');
    });
  }

  function encode(bytes) {
    return bytes ? btoa(String.fromCharCode.apply(null, bytes)) : null;
  }
  function decode(text) {
    return text === null ? null : Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); });
  }
  function sameBytes(a, b) {
    if (!a || !b) return !a && !b;
    return a.length === b.length && a.every(function (v, i) { return v === b[i]; });
  }
  function readJournal() {
    try {
      return JSON.parse(localStorage.getItem(kJournal) || '{}');
    } catch (error) {
      return {};
    }
  }

  // Takes the page's lock shared by its tabs around `work`, when the
  // browser has one.
  function underLock(work) {
    return navigator.locks ? navigator.locks.request('zantil-files', work) : work();
  }

  // Stores the saves a page made and could not store (it closed first).
  // A file the storage changed since, the score file, gets the entries that
  // save added filed into it as it is now.
  function storeJournal() {
    var journal = readJournal(), names = Object.keys(journal);
    if (names.length === 0) return Promise.resolve();
    names.forEach(function (name) {
      var entry = journal[name], bytes = decode(entry.bytes);
      // The storage may have taken it after all, as the page closed.
      if (sameBytes(stored[name], bytes)) return;
      if (!sameBytes(stored[name], decode(entry.base)) && name === kScores) {
        bytes = rebaseScores(stored[name], decode(entry.base), bytes);
      }
      FS.writeFile(kData + name, bytes);
    });
    ++writes;
    return storeFiles();
  }

  web.fileSaved = function (path) {
    // A network game's files are the host's: they stay out of the storage.
    if (path.indexOf(kData) !== 0) return;
    var name = path.slice(path.lastIndexOf('/') + 1);
    var journal = readJournal();
    if (!journal[name]) journal[name] = { base: encode(stored[name]) };
    journal[name].bytes = encode(FS.readFile(path));
    try {
      localStorage.setItem(kJournal, JSON.stringify(journal));
    } catch (error) {
      console.warn('zantil: no room to keep a save for later', error);
    }
    ++writes;
    if (!sharedSave) storeFiles();
  };

  // A save of a file the tabs share: the lock, then the stored files read
  // in again; at the end the files stored, then the lock let go.
  web.lockFiles = function () {
    sharedSave = true;
    var held = !navigator.locks ? Promise.resolve() : new Promise(function (granted) {
      navigator.locks.request('zantil-files', function () {
        granted();
        return new Promise(function (release) { releaseLock = release; });
      });
    });
    return held.then(readStored).catch(function (error) {
      console.warn('zantil: the browser storage cannot be read', error);
    });
  };
  web.unlockFiles = function () {
    return storeFiles().then(function () {
      sharedSave = false;
      if (releaseLock) releaseLock();
      releaseLock = null;
    });
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('zantil-files');
    FS.mkdir('/assets');
    FS.mkdir('/data');
    // A file's fsync (every save makes one) would copy the whole folder to
    // the storage and wait for it there and then, which a closing page
    // cannot; the page copies the folder itself once a save is done.
    var data = FS.mount(IDBFS, {}, '/data');
    data.mount.type = Object.assign({}, IDBFS, {
      syncfs: function (mount, populate, done) {
        if (copying) IDBFS.syncfs(mount, populate, done); else done(null);
      },
    });
    var loads = [fetchBytes('ZANTIL.FNT'), fetchBytes('ZANTIL.SCR'),
                 keyScript ? fetchBytes(keyScript) : Promise.resolve(null)];
    Promise.all(loads).then(function (files) {
      FS.writeFile('/assets/ZANTIL.FNT', files[0]);
      FS.writeFile('/assets/ZANTIL.SCR', files[1]);
      if (files[2]) FS.writeFile('/keys.txt', files[2]);
      // Without storage (a private window, say) the game still runs; its
      // files then last as long as the page.
      return underLock(function () {
        return readStored().then(storeJournal);
      }).catch(function (error) {
        console.warn('zantil: the browser storage cannot be read', error);
      });
    }).then(function () {
      removeRunDependency('zantil-files');
    }).catch(function (error) {
      web.state = 'failed';
      show(String(error.message || error));
    });
  });

  // ---- the score file, for a save the storage took late ---------------------
  // 21 records of 14 bytes: ten ALL-TIME BEST entries, ten TODAY'S BEST,
  // then the date; an entry is three initials and a 4-byte float.
  function readScores(bytes) {
    var tables = [[], []], view = bytes ? new DataView(bytes.buffer, bytes.byteOffset, bytes.length) : null;
    for (var t = 0; t < 2; ++t) {
      for (var i = 0; i < 10; ++i) {
        var at = (10 * t + i) * 14;
        if (view && at + 7 <= bytes.length && bytes[at] !== 0) {
          tables[t].push({ initials: bytes.slice(at, at + 3), score: view.getFloat32(at + 3, true) });
        } else {
          var top = t === 0 ? 10000 : 1000;
          tables[t].push({ initials: Uint8Array.of(81, 90, 88), score: top - i * top / 10 });
        }
      }
    }
    var date = bytes && bytes.length >= 293 ? String.fromCharCode.apply(null, bytes.slice(283, 293)) : '';
    return { tables: tables, date: date };
  }
  function dayOf(date) {  // MM-DD-YYYY, as a number that grows with the days
    return Number(date.slice(6, 10) + date.slice(0, 2) + date.slice(3, 5)) || 0;
  }
  function sameEntry(a, b) {
    return a.score === b.score && sameBytes(a.initials, b.initials);
  }
  // The entries of `table` less those of `less`, each taken once.
  function without(table, less) {
    var left = less.slice();
    return table.filter(function (entry) {
      var known = left.findIndex(function (o) { return sameEntry(o, entry); });
      if (known >= 0) left.splice(known, 1);
      return known < 0;
    });
  }
  // The entries `saved` added to `base` and `current` lacks, filed into
  // `current` as the game files them (above the first entry they are not
  // below); today's entries only when `current` holds the same day, or an
  // older one.
  function rebaseScores(current, base, saved) {
    var now = readScores(current), was = readScores(base), then = readScores(saved);
    var newer = dayOf(then.date) > dayOf(now.date);
    for (var t = 0; t < 2; ++t) {
      if (t === 1 && newer) {
        now.tables[1] = then.tables[1];
        continue;
      }
      if (t === 1 && then.date !== now.date) continue;
      var added = without(then.tables[t], was.tables[t]);
      without(added, without(now.tables[t], was.tables[t])).forEach(function (entry) {
        var table = now.tables[t];
        var i = table.findIndex(function (o) { return entry.score >= o.score; });
        if (i >= 0) {
          table.splice(i, 0, entry);
          table.length = 10;
        }
      });
    }
    var out = new Uint8Array(294).fill(32), view = new DataView(out.buffer);
    for (var r = 0; r < 20; ++r) {
      var entry = now.tables[r < 10 ? 0 : 1][r % 10];
      out.set(entry.initials, r * 14);
      view.setFloat32(r * 14 + 3, entry.score, true);
    }
    var date = newer ? then.date : now.date;
    for (var c = 0; c < date.length; ++c) out[283 + c] = date.charCodeAt(c);
    return out;
  }

  // ---- the picture ----------------------------------------------------------
  // The picture is enlarged by a whole multiple with hard pixel edges, and
  // the browser scales that smoothly to the 4:3 place the page has for it.
  function layout() {
    var stage = Module.stage;
    var width = stage.clientWidth, height = stage.clientHeight;
    if (width * 3 > height * 4) width = height * 4 / 3; else height = width * 3 / 4;
    width = Math.max(1, Math.floor(width));
    height = Math.max(1, Math.floor(height));
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    var ratio = window.devicePixelRatio || 1;
    var wanted = Math.max(1, Math.ceil(width * ratio / kWidth), Math.ceil(height * ratio / kHeight));
    if (wanted !== multiple) {
      multiple = wanted;
      canvas.width = kWidth * multiple;
      canvas.height = kHeight * multiple;
      screen.imageSmoothingEnabled = false;
      screen.drawImage(source, 0, 0, canvas.width, canvas.height);
    }
  }

  function paint() {
    painting = false;
    if (!dirty || !web.rgba) return;
    var x = dirty[0], y = dirty[1], w = dirty[2] - dirty[0], h = dirty[3] - dirty[1];
    dirty = null;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, web.rgba, kWidth * kHeight * 4);
    sourceContext.putImageData(new ImageData(pixels, kWidth, kHeight), 0, 0, x, y, w, h);
    screen.imageSmoothingEnabled = false;
    screen.drawImage(source, x, y, w, h, x * multiple, y * multiple, w * multiple, h * multiple);
  }

  web.picture = function (x, y, w, h) {
    if (dirty) {
      dirty = [Math.min(dirty[0], x), Math.min(dirty[1], y),
               Math.max(dirty[2], x + w), Math.max(dirty[3], y + h)];
    } else {
      dirty = [x, y, x + w, y + h];
    }
    if (!painting) {
      painting = true;
      requestAnimationFrame(paint);
    }
  };

  web.blank = function () {
    sourceContext.fillStyle = '#000';
    sourceContext.fillRect(0, 0, kWidth, kHeight);
    screen.fillStyle = '#000';
    screen.fillRect(0, 0, canvas.width, canvas.height);
  };

  // ---- the game's side ------------------------------------------------------
  web.started = function (display, rgba, cells, framePtr) {
    web.display = display;
    web.rgba = rgba;
    web.cells = cells;
    web.framePtr = framePtr;
    web.state = 'running';
    show('');
    layout();
  };

  web.ended = function () {
    paint();
    web.state = 'ended';
    web.display = 0;
    web.held = false;
    // What the game said last (a partner who left, a save that failed)
    // stays in view.
    show((said ? said + ' - ' : '') + 'The game has ended. Reload the page to play again.');
  };

  // A message that must be seen before the end (a save that failed).
  var said = '';
  web.message = function (text) {
    console.error(text);
    said = text.trim();
    show(text);
  };

  web.status = function (text) {
    document.title = text ? 'ZANTIL - ' + text : 'ZANTIL';
  };

  // The frame on screen and its 4000 displayed bytes (character, colour).
  web.shownFrame = function () {
    return web.framePtr ? HEAPF64[web.framePtr >> 3] : -1;
  };
  web.screenBytes = function () {
    return web.cells ? Array.from(HEAPU8.subarray(web.cells, web.cells + 4000)) : [];
  };
  // The keys the game took, as a key script (with ?record=1).
  web.recording = function () {
    return FS.readFile('/record.keys', { encoding: 'utf8' });
  };

  // ---- waiting, holding, closing -----------------------------------------------
  var wake = null, wakeTimer = 0;
  web.sleep = function (wakeUp, ms) {
    wake = wakeUp;
    wakeTimer = setTimeout(wakeNow, ms);
  };
  function wakeNow() {
    var wakeUp = wake;
    if (!wakeUp) return;
    wake = null;
    clearTimeout(wakeTimer);
    wakeUp();
  }

  // A network game goes on (a held page would stop its partner too).
  function hold() {
    if (web.state !== 'running' || web.held || Module.zantilNet.active) return;
    web.held = true;
    if (audio) audio.suspend();
  }
  function resume() {
    if (!web.held || document.hidden || web.state !== 'running') return;
    web.held = false;
    if (audio) audio.resume();
    wakeNow();
  }
  // From the game's own code, which must return before the game goes on.
  web.resumeSoon = function () { setTimeout(resume, 0); };

  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      hold();
      wakeNow();  // a hidden page during the initials files the score first
    }
  });
  window.addEventListener('blur', hold);
  // A closing page ends the game at once, as a closed window does: a score
  // whose initials are being typed is filed as they stand.
  window.addEventListener('pagehide', function () {
    if (web.state !== 'running') return;
    web.closing = true;
    wakeNow();
  });

  // ---- sound ------------------------------------------------------------------
  var audio = null;
  web.soundReady = function (sound) { web.sound = sound; };

  function startSound() {
    if (audio) {
      if (audio.state === 'suspended' && !web.held) audio.resume();
      return;
    }
    if (!web.sound || !window.AudioContext) return;
    try {
      audio = new AudioContext();
      Module._zantil_web_audio_open(web.sound, audio.sampleRate);
      var node = audio.createScriptProcessor(1024, 0, 1);
      node.onaudioprocess = function (event) {
        var out = event.outputBuffer.getChannelData(0);
        if (!web.sound) {
          out.fill(0);
          return;
        }
        var at = Module._zantil_web_audio_render(web.sound, out.length) >> 2;
        out.set(HEAPF32.subarray(at, at + out.length));
      };
      node.connect(audio.destination);
    } catch (error) {
      console.warn('zantil: no sound', error);
    }
  }

  // ---- the page's own keys ---------------------------------------------------
  // The picture alone, or the whole page when it has buttons.
  function toggleFullscreen() {
    var element = web.touch ? document.documentElement : Module.stage;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (element.requestFullscreen) {
      element.requestFullscreen().catch(function () {});
    }
  }
  web.toggleFullscreen = toggleFullscreen;

  window.addEventListener('keydown', function (event) {
    startSound();
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
    }
  }, true);
  // A tap anywhere ends a hold, and does nothing else.
  window.addEventListener('pointerdown', function (event) {
    startSound();
    if (web.held) {
      resume();
      event.stopPropagation();
      event.preventDefault();
    }
  }, true);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  window.addEventListener('gamepadconnected', function () { web.padsSeen = true; });

  // ---- buttons for a touch screen ------------------------------------------
  // Each button gives a key (data-key: a character code, or 0 and a scan
  // code) or stands for a pad's control (data-pad: its bit), so that LEFT,
  // RIGHT, DROP, SUSPEND and ROTATE give BLUE's bound keys, with a held
  // LEFT or RIGHT repeating. Which buttons show follows the screen.
  // The buttons held after each press and release, one a reading, so that
  // a tap quicker than a frame still counts, and two taps count twice.
  var touchHeld = 0, touchChanges = [];
  function touchChange(held) {
    touchHeld = held;
    if (touchChanges.length < 32) touchChanges.push(held);
  }
  web.touchReading = function () {
    if (!web.touch) return -1;
    return touchChanges.length ? touchChanges.shift() : touchHeld;
  };

  function giveKey(first, second) {
    if (web.display && !web.held) Module._zantil_web_key(web.display, first, second);
  }

  web.screenKeys = function (keys) {
    document.body.dataset.keys = ['menu', 'play', 'entry'][keys] || 'menu';
    web.keysFrame = web.shownFrame();
    touchHeld = 0;
    touchChanges = [];
  };

  function setUpTouch() {
    var controls = Module.controls;
    if (!controls) return;
    web.touch = true;
    document.body.classList.add('touch');
    controls.querySelectorAll('button[data-key], button[data-pad]').forEach(function (button) {
      var bit = button.dataset.pad ? 1 << Number(button.dataset.pad) : 0;
      button.addEventListener('pointerdown', function (event) {
        event.preventDefault();
        if (button.setPointerCapture) button.setPointerCapture(event.pointerId);
        button.classList.add('down');
        if (bit) {
          if (!web.held) touchChange(touchHeld | bit);
        } else {
          var key = button.dataset.key.split(',').map(Number);
          giveKey(key[0], key.length > 1 ? key[1] : -1);
        }
      });
      var up = function () {
        button.classList.remove('down');
        if (touchHeld & bit) touchChange(touchHeld & ~bit);
      };
      button.addEventListener('pointerup', up);
      button.addEventListener('pointercancel', up);
      button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    });
    // The phone's keyboard types into the input; its letters become keys.
    var input = controls.querySelector('input');
    if (input) {
      input.addEventListener('input', function (event) {
        if (event.inputType === 'deleteContentBackward') giveKey(8, -1);
        Array.from(input.value).forEach(function (c) {
          if (c.charCodeAt(0) < 128) giveKey(c.charCodeAt(0), -1);
        });
        input.value = '';
      });
    }
    layout();
  }

  var touchScreen = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (params.has('touch') ? flag('touch') : touchScreen) {
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', setUpTouch);
    } else {
      setUpTouch();
    }
  }

  // ---- offline ----------------------------------------------------------------
  // The service worker keeps the page's files, so that it starts without a
  // network after one visit.
  if ('serviceWorker' in navigator && !flag('nosw')) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('zantil: the page cannot be kept for offline use', error);
      });
    });
  }

  return web;
})();
