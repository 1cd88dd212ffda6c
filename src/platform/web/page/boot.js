// The page's start: settings for the app (the server that served the page, the kept
// data folder, what the address asks for), the canvas, the phone's gestures, and then
// the app's own script. The file names come from index.html, which names the
// content-hashed copies.
(function () {
  'use strict';
  var me = document.currentScript;
  var files = { 'khela.wasm': me.dataset.wasm, 'khela.data': me.dataset.data };
  var query = new URLSearchParams(location.search);
  var canvas = document.getElementById('canvas');

  var settings = {
    server: (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws',
    dataDir: '/data',
    language: query.get('lang') || '',
    scene: query.get('scene') || '',
    logLevel: query.get('log') || '',
    scriptFile: ''
  };

  var Module = window.Module = {
    khela: settings,
    canvas: canvas,
    locateFile: function (name) { return files[name] || name; },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    preRun: [],
    onRuntimeInitialized: function () { document.body.classList.add('running'); }
  };

  // A JSON-lines script given by the page's opener (window.khelaScript, set before
  // this runs) drives the app as on the desktop; its end is reported back.
  if (typeof window.khelaScript === 'string') {
    settings.scriptFile = '/tmp/script.jsonl';
    Module.preRun.push(function () { FS.writeFile(settings.scriptFile, window.khelaScript); });
    Module.onScriptEnded = function (code, failure) {
      window.khelaScriptResult = { code: code, failure: failure };
    };
  }

  // Android's back gesture closes one level, as Escape does: one history entry is kept
  // ahead of the page, and each back press takes it and puts it back.
  history.replaceState({ khela: 'base' }, '');
  history.pushState({ khela: 'level' }, '');
  window.addEventListener('popstate', function () {
    if (Module._khela_back) Module._khela_back();
    history.pushState({ khela: 'level' }, '');
  });

  // Browsers start sound only after a gesture: the first tap resumes it.
  function resumeSound() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  ['touchend', 'mouseup', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeSound, { passive: true });
  });

  // The page keeps working offline once installed.
  if ('serviceWorker' in navigator && me.dataset.worker) {
    navigator.serviceWorker.register(me.dataset.worker, { scope: './' }).catch(function () {});
  }

  var app = document.createElement('script');
  app.src = me.dataset.app;
  app.async = true;
  document.body.appendChild(app);
})();
