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
    logLevel: query.get('log') || ''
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

  // The automation driver from outside the app (the browser tests): a JSON-lines
  // script of the desktop's steps, run from the next frame; the promise resolves with
  // {code, failure} when it ends (code 0: every step passed).
  var scriptEnded = null, scripts = 0;
  Module.onScriptEnded = function (code, failure) {
    if (scriptEnded) scriptEnded({ code: code, failure: failure });
    scriptEnded = null;
  };
  window.khelaRunScript = function (text) {
    return new Promise(function (resolve) {
      var path = '/tmp/script-' + (++scripts) + '.jsonl';
      Module.FS.writeFile(path, text);
      scriptEnded = resolve;
      if (Module.ccall('khela_run_script', 'number', ['string'], [path]) !== 0) {
        scriptEnded = null;
        resolve({ code: 2, failure: 'the script could not be read' });
      }
    });
  };

  // What a finger needs to find an object of the game (the browser tests tap by touch):
  // the app's answer, with its points moved from the canvas's corner to the page's.
  window.khelaInspect = function (target) {
    var raw = Module.ccall('khela_inspect', 'number', ['string'], [target]);
    var seen = JSON.parse(Module.UTF8ToString(raw));
    Module._free(raw);
    var box = canvas.getBoundingClientRect();
    var toPage = function (p) { return p && [box.left + p[0], box.top + p[1]]; };
    seen.point = toPage(seen.point);
    seen.points = (seen.points || []).map(toPage);
    return seen;
  };

  // Android's back gesture closes one level, as Escape does: one history entry is kept
  // ahead of the page, and each back press takes it and puts it back.
  history.replaceState({ khela: 'base' }, '');
  history.pushState({ khela: 'level' }, '');
  window.addEventListener('popstate', function () {
    if (Module._khela_back) Module._khela_back();
    history.pushState({ khela: 'level' }, '');
  });

  // The phone's keyboard: a hidden input takes the focus while one of the game's text
  // fields has it, mirrors that field's text (so the keyboard's suggestions see it), and
  // hands what the keyboard does to the game: committed text, the composition being
  // built (Bengali and other input methods), Backspace, and Enter or Done. Keys typed
  // there never reach the canvas's own keyboard handling, so nothing arrives twice.
  var ime = document.getElementById('ime');
  var composing = false;
  function call(name, text) { if (Module['_' + name]) Module.ccall(name, null, ['string'], [text]); }
  function mirror(text) {
    ime.value = text;
    ime.setSelectionRange(text.length, text.length);
  }
  Module.onFieldChanged = function (kind, text) {
    if (!kind) {
      if (document.activeElement === ime) ime.blur();
      return;
    }
    var secret = kind === 'password' || kind === 'pin';
    ime.type = secret ? 'password' : kind === 'email' ? 'email' : 'text';
    ime.inputMode = kind === 'number' || kind === 'pin' ? 'numeric' : kind === 'decimal' ? 'decimal' :
      kind === 'email' ? 'email' : 'text';
    if (!composing) mirror(text);
    if (document.activeElement !== ime) ime.focus({ preventScroll: true });
  };
  ime.addEventListener('compositionstart', function () { composing = true; });
  ime.addEventListener('compositionupdate', function (e) { call('khela_compose', e.data || ''); });
  ime.addEventListener('compositionend', function (e) {
    composing = false;
    call('khela_compose', '');
    if (e.data) call('khela_type', e.data);
  });
  ime.addEventListener('beforeinput', function (e) {
    if (e.isComposing || composing) return;
    if ((e.inputType === 'insertText' || e.inputType === 'insertReplacementText') && e.data) call('khela_type', e.data);
    else if (e.inputType === 'deleteContentBackward') call('khela_press', 'Backspace');
    else if (e.inputType === 'insertLineBreak') call('khela_press', 'Return');
    else return;
    e.preventDefault();  // the game's field is the text; the mirror follows it
  });
  ime.addEventListener('keydown', function (e) {
    e.stopPropagation();
    if (e.key === 'Enter') {
      call('khela_press', 'Return');
      e.preventDefault();
    }
  });
  ['keypress', 'keyup'].forEach(function (type) {
    ime.addEventListener(type, function (e) { e.stopPropagation(); });
  });
  // A tap is handled at once, inside its own handler: when it focused a text field, the
  // input takes the focus while the gesture still lets it open the keyboard.
  window.addEventListener('touchend', function () { if (Module._khela_frame_now) Module._khela_frame_now(); });

  // The canvas's size on the page can change while the window's does not: the safe areas
  // around a notch appear or move (the page fits the canvas inside them). SDL fits its
  // drawing size to the canvas on the window's resize event, so the page raises one
  // then; otherwise the picture would be stretched over the new size.
  if (window.ResizeObserver) {
    var fitted = '';
    new ResizeObserver(function () {
      var box = canvas.getBoundingClientRect();
      var size = box.width + 'x' + box.height;
      if (size === fitted) return;
      fitted = size;
      window.dispatchEvent(new Event('resize'));
    }).observe(canvas);
  }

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
