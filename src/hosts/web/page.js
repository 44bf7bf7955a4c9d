// The page side of the web display, bundled ahead of the compiled game.
// It turns the page's address into the game's options, puts the font, the
// title image and a key script into the game's file system, keeps the data
// folder in IndexedDB, paints the game's pictures into the canvas and feeds
// Web Audio from the game's voice.
//
// The page (index.html) gives Module.canvas, Module.stage (the element that
// goes fullscreen) and Module.message (where errors and the status show).
'use strict';

Module.zantilWeb = (function () {
  var kWidth = 640, kHeight = 350;
  var web = {
    state: 'loading',  // then 'running', 'ended' or 'failed'
    frame: -1,
    rgba: 0, cells: 0, framePtr: 0,
    sound: 0,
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
  if (params.has('mute') && !/^(0|false|no|off)$/i.test(params.get('mute'))) args.push('--mute');
  var keyScript = params.get('keys');
  if (keyScript) args.push('--keys=/keys.txt');
  Module.arguments = args;

  Module.printErr = function (text) {
    console.error(text);
    show(text);
  };

  // ---- files --------------------------------------------------------------
  function fetchBytes(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error('cannot load ' + name + ': ' + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) { return new Uint8Array(buffer); });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('zantil-files');
    FS.mkdir('/assets');
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    var loads = [fetchBytes('ZANTIL.FNT'), fetchBytes('ZANTIL.SCR'),
                 keyScript ? fetchBytes(keyScript) : Promise.resolve(null)];
    Promise.all(loads).then(function (files) {
      FS.writeFile('/assets/ZANTIL.FNT', files[0]);
      FS.writeFile('/assets/ZANTIL.SCR', files[1]);
      if (files[2]) FS.writeFile('/keys.txt', files[2]);
      return new Promise(function (resolve) {
        FS.syncfs(true, function (error) {
          // Without storage (a private window, say) the game still runs;
          // its files then last as long as the page.
          if (error) console.warn('zantil: the browser storage cannot be read', error);
          resolve();
        });
      });
    }).then(function () {
      removeRunDependency('zantil-files');
    }).catch(function (error) {
      web.state = 'failed';
      show(String(error.message || error));
    });
  });

  var saving = false, saveAgain = false;
  web.saveFiles = function () {
    if (saving) {
      saveAgain = true;
      return;
    }
    saving = true;
    FS.syncfs(false, function (error) {
      saving = false;
      if (error) show('The game\'s files could not be kept in the browser storage.');
      if (saveAgain) {
        saveAgain = false;
        web.saveFiles();
      }
    });
  };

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
  web.started = function (rgba, cells, framePtr) {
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
    show('The game has ended. Reload the page to play again.');
  };

  // A message that must be seen before the end (a save that failed).
  web.message = function (text) {
    console.error(text);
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

  // ---- sound ------------------------------------------------------------------
  var audio = null;
  web.soundReady = function (sound) { web.sound = sound; };

  function startSound() {
    if (audio) {
      if (audio.state === 'suspended') audio.resume();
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
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (Module.stage.requestFullscreen) {
      Module.stage.requestFullscreen().catch(function () {});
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
  window.addEventListener('pointerdown', startSound, true);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  // A closing tab gets one more chance to keep the files.
  window.addEventListener('pagehide', function () {
    if (web.state === 'running') web.saveFiles();
  });

  return web;
})();
