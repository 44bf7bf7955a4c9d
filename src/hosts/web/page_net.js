// The page's part in network play, bundled ahead of page.js: a page joins
// or watches a game that the program hosts. ?join=ADDRESS:PORT&code=CODE
// and ?watch=ADDRESS:PORT&code=CODE in its address become the program's
// --join, --watch and --code, as on a command line; the program checks them.
'use strict';

Module.zantilNet = (function () {
  var net = { args: [], active: false };
  var params = new URLSearchParams(location.search);
  var note = '';
  ['join', 'watch'].forEach(function (mode) {
    if (!params.has(mode)) return;
    net.args.push('--' + mode + '=' + params.get(mode));
    net.active = true;
    note = (mode === 'join' ? 'Joining ' : 'Watching ') + params.get(mode) + '...';
  });
  if (params.has('code')) net.args.push('--code=' + params.get('code'));
  // Said until the game's picture shows (the join comes first).
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (note && Module.message) Module.message.textContent = note;
  });
  return net;
})();
