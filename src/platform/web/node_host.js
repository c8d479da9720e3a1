// Programs run under node see the host as a native program does: its
// environment and nothing else, where emscripten would give them its own
// defaults (a LANG, a HOME, a USER) and none of the host's variables; and a
// terminal only where the standard stream is one, where emscripten takes all
// three for terminals. (A program that reads no variable has no ENV.)
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  var createStandardStreams = FS.createStandardStreams;
  FS.createStandardStreams = function() {
    createStandardStreams();
    for (var fd = 0; fd < 3; fd++) FS.streams[fd].tty = require('tty').isatty(fd);
  };
  if (typeof ENV == 'undefined') return;
  ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function(name) {
    ENV[name] = undefined;
  });
  Object.assign(ENV, process.env);
});
