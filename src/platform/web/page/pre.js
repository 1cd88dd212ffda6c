// Runs inside the app's script before main(): the kept data folder lives in the
// browser's IndexedDB. It is read back before the app starts and written out after
// every change of a file in it (the kept sign-in, settings, saves), so a reload or a
// closed tab finds it again.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var settings = Module['khela'] || {};
  var dir = settings['dataDir'] || '/data';
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('khela-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('khela: the kept data could not be read: ' + err);
    removeRunDependency('khela-data');
  });

  // Writes are batched: one copy to IndexedDB after the changes of one frame.
  var saving = false, again = false, queued = false;
  Module['khelaPendingSaves'] = 0;
  function save() {
    queued = false;
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) console.warn('khela: the data could not be kept: ' + err);
      if (again) { again = false; save(); return; }
      Module['khelaPendingSaves'] = 0;
    });
  }
  function changed(path) {
    if (!path || (path !== dir && path.indexOf(dir + '/') !== 0)) return;
    Module['khelaPendingSaves'] = 1;
    if (!queued) { queued = true; setTimeout(save, 0); }
  }
  // The file system's own calls are wrapped: a file closed after writing, a rename
  // (how files are replaced whole) and a removal each mark a change.
  var close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function (stream) {
    var path = stream.path, wrote = (stream.flags & 3) !== 0;
    var result = close.apply(this, arguments);
    if (wrote) changed(path);
    return result;
  };
  FS.rename = function (from, to) {
    var result = rename.apply(this, arguments);
    changed(to);
    return result;
  };
  FS.unlink = function (path) {
    var result = unlink.apply(this, arguments);
    changed(path);
    return result;
  };
});
