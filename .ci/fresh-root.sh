# Fresh Debian roots for CI, as a library to source (bash, run as root):
#
#   fresh_root_tarball [ARCH]   prints the path of a cached minimal bookworm
#                               root (mmdebstrap --variant=apt), made if missing
#                               or older than a week; of Debian architecture
#                               ARCH where one is named (its programs need qemu
#                               registered for them, making it and inside it)
#   fresh_root_enter DIR [ARCH] extracts it into DIR and mounts proc, sys, dev
#                               and the host's resolv.conf
#   fresh_root_run DIR CMD...   runs CMD (joined, through bash -c) inside DIR as
#                               root, without standard input
#   fresh_root_leave DIR        unmounts what enter mounted and removes DIR
#   fresh_root_cache            prints the cache folder (for roots of one's own)
#   fresh_root_cleanup          leaves every root entered (the EXIT trap's work,
#                               for a caller that sets a trap of its own)
#
# The tarball is cached under FRESH_ROOT_CACHE (default build/ci-cache of the
# project). The root gets the host's own apt sources, so it installs from
# wherever the host does. Every root entered is left again when the shell
# exits, even on failure or an interrupt: the first fresh_root_enter sets the
# shell's EXIT trap (and makes INT and TERM exit through it).

fresh_root_cache() {
  local project
  project=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  echo "${FRESH_ROOT_CACHE:-$project/build/ci-cache}"
}

# The host's apt source files, as apt's configuration names them.
fresh_root_sources() {
  local list parts f
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  [ -f "$list" ] && echo "$list"
  for f in "$parts"/*.list "$parts"/*.sources; do
    [ -f "$f" ] && echo "$f"
  done
  return 0
}

fresh_root_tarball() {
  local arch=${1:-} cache tarball sources
  cache=$(fresh_root_cache)
  tarball="$cache/bookworm${arch:+-$arch}-apt.tar"
  # Made again after a week, so that the root has the current updates.
  if [ -f "$tarball" ] && [ -n "$(find "$tarball" -mtime +6)" ]; then rm -f "$tarball"; fi
  if [ ! -f "$tarball" ] || [ ! -s "$tarball" ]; then
    mkdir -p "$cache"
    mapfile -t sources < <(fresh_root_sources)
    if [ ${#sources[@]} -eq 0 ]; then
      echo "fresh_root_tarball: the host's apt configuration names no sources" >&2
      return 1
    fi
    mmdebstrap --quiet --variant=apt ${arch:+"--architectures=$arch"} bookworm "${tarball%.tar}.part.tar" \
      "${sources[@]}" </dev/null >&2 || { rm -f "${tarball%.tar}.part.tar"; return 1; }
    mv "${tarball%.tar}.part.tar" "$tarball"
  fi
  echo "$tarball"
}

FRESH_ROOTS=()

fresh_root_cleanup() {
  local dir status=0
  for dir in "${FRESH_ROOTS[@]}"; do
    if [ -n "$dir" ]; then fresh_root_leave "$dir" || status=1; fi
  done
  return "$status"
}

fresh_root_enter() {
  local dir=$1 tarball
  tarball=$(fresh_root_tarball "${2:-}") || return 1
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ ${#FRESH_ROOTS[@]} -eq 0 ]; then
    trap fresh_root_cleanup EXIT
    trap 'exit 130' INT TERM
  fi
  FRESH_ROOTS+=("$dir")
  # Its device nodes are left out: the host's /dev is bound over them (and
  # a user namespace, as .ci/arm64.sh enters one, cannot make them).
  tar -C "$dir" --exclude='./dev/?*' -xf "$tarball" || return 1
  mount -t proc proc "$dir/proc" &&
    mount --rbind /sys "$dir/sys" && mount --make-rslave "$dir/sys" &&
    mount --rbind /dev "$dir/dev" && mount --make-rslave "$dir/dev" || return 1
  # The host's name servers, for apt inside.
  rm -f "$dir/etc/resolv.conf"
  touch "$dir/etc/resolv.conf"
  if [ -e /etc/resolv.conf ]; then
    mount --bind "$(readlink -f /etc/resolv.conf)" "$dir/etc/resolv.conf"
  fi
}

fresh_root_run() {
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive /bin/bash -c "$*" </dev/null
}

fresh_root_leave() {
  local dir=$1 mounts i
  dir=$(cd "$dir" 2>/dev/null && pwd) || return 0
  # Deepest mounts first. In a user namespace the mounts under a recursive
  # bind are locked to it: they go with its lazy unmount, not alone.
  mapfile -t mounts < <(awk -v d="$dir" '$5 == d || index($5, d "/") == 1 { print $5 }' \
    /proc/self/mountinfo | sort -r)
  for ((i = 0; i < ${#mounts[@]}; i++)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null || true
  done
  if awk -v d="$dir" 'index($5, d "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "fresh_root_leave: $dir still has mounts; not removed" >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
  for ((i = 0; i < ${#FRESH_ROOTS[@]}; i++)); do
    [ "${FRESH_ROOTS[i]}" = "$dir" ] && FRESH_ROOTS[i]=""
  done
  return 0
}
