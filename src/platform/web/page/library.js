// Functions of the browser's runtime that SDL's own inline scripts call (its audio
// output) without the linker seeing it: main() calls khela_page_libraries once, which
// brings them in.
mergeInto(LibraryManager.library, {
  khela_page_libraries__deps: ['$autoResumeAudioContext', '$dynCall'],
  khela_page_libraries: function () {},
});
