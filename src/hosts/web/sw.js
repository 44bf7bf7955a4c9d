// The page's service worker: it keeps the page's files, so that after one
// visit the game starts without a network. Each build names its own cache
// (the build script puts the files' digest in place of the version), and a
// new build's worker replaces the cache of the old one.
'use strict';
var kCache = 'zantil-@VERSION@';
var kFiles = ['./', 'index.html', 'zantil.js', 'zantil.wasm', 'ZANTIL.FNT', 'ZANTIL.SCR',
              'zantil.png', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) {
    return cache.addAll(kFiles);
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('zantil-') === 0 && name !== kCache;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page's own files from the cache (the page whatever its address's
// query), everything else from the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  var scope = new URL(self.registration.scope);
  var name = url.pathname.slice(scope.pathname.length);
  var key = request.mode === 'navigate' || name === '' ? 'index.html' : name;
  if (kFiles.indexOf(key) < 0) return;
  event.respondWith(caches.open(kCache).then(function (cache) {
    return cache.match(key, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
