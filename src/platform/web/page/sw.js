// Keeps the app shell (the page and the files it names) so an installed Khela opens
// without a network; the game then shows its own no-network message. The list is
// written at build time; a new build is a new worker, which replaces the old shell.
'use strict';
var SHELL = [
  @SHELL_FILES@
];
var CACHE = 'khela-' + SHELL.join('|').length + '-' + SHELL[1];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(SHELL); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE; }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page itself from the network first (a new build shows at once), from the shell
// when offline; the hashed files from the shell first, as they never change.
self.addEventListener('fetch', function (event) {
  var url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  var path = url.pathname.slice(self.registration.scope.length - self.location.origin.length);
  if (path === '' || path === 'index.html') {
    event.respondWith(fetch(event.request).then(function (response) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put('./', copy); });
      return response;
    }).catch(function () { return caches.match('./'); }));
    return;
  }
  if (SHELL.indexOf(path) >= 0) {
    event.respondWith(caches.match(path).then(function (hit) { return hit || fetch(event.request); }));
  }
});
