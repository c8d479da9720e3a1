// dup and dup2 for programs run under node with the host's files
// (NODERAWFS), whose own reopen a file by its path and so fail for the
// standard streams: here the new descriptor shares the old one's node file
// descriptor, which closes with the last descriptor that shares it.
// GoogleTest captures standard output and error this way.
mergeInto(LibraryManager.library, {
  $teskShare: function(stream, fd) {
    if (!stream.teskShared) stream.teskShared = { count: 1 };
    stream.teskShared.count++;
    var copy = Object.assign({}, stream, { fd: fd });
    FS.streams[fd] = copy;
    return fd;
  },
  $teskRelease: function(stream) {
    if (stream.teskShared && --stream.teskShared.count > 0) FS.closeStream(stream.fd);
    else FS.close(stream);
  },
  __syscall_dup__deps: ['$teskShare'],
  __syscall_dup: function(fd) {
    try {
      return teskShare(SYSCALLS.getStreamFromFD(fd), FS.nextfd());
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
  __syscall_dup3__deps: ['$teskShare', '$teskRelease'],
  __syscall_dup3: function(fd, suggestFD, flags) {
    try {
      var old = SYSCALLS.getStreamFromFD(fd);
      if (old.fd === suggestFD) return -{{{ cDefine('EINVAL') }}};
      var suggest = FS.getStream(suggestFD);
      if (suggest) teskRelease(suggest);
      return teskShare(old, suggestFD);
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
  fd_close__deps: ['$teskRelease'],
  fd_close: function(fd) {
    try {
      teskRelease(SYSCALLS.getStreamFromFD(fd));
      return 0;
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },
});
