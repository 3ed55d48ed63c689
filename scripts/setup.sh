#!/usr/bin/env bash
# Set-up for building QUVANE on Debian 12 (or similar):
#  1. installs the Debian packages the build needs, only those that are missing (clang and its
#     runtime libraries, libFuzzer among them, for the fuzz targets);
#  2. builds mruby 3.1.0 once with scripts/mruby_build_config.rb into a cache outside the clone,
#     ${XDG_CACHE_HOME:-$HOME/.cache}/quvane/mruby-3.1.0-<hash>/ (include/, lib/libmruby.a,
#     bin/mrbc), keyed by the build configuration and the build recipe of this script;
#  3. bounds the compiler cache that CMake's builds use, ${CCACHE_DIR:-<same cache>/ccache};
#  4. with --sanitized, also builds the same configuration with clang, AddressSanitizer and
#     UndefinedBehaviorSanitizer (scripts/mruby_sanitize_config.rb) into a second prefix,
#     mruby-3.1.0-sanitized-<hash>/, for the fuzz build, so that a fault inside the
#     interpreter shows in the fuzz targets that run scripts;
#  5. with --gc-stress, also builds the same configuration with a full collection at every
#     object allocation (MRB_GC_STRESS), gcc, AddressSanitizer and UndefinedBehaviorSanitizer
#     (scripts/mruby_gc_stress_config.rb) into a third prefix, mruby-3.1.0-gc-stress-<hash>/,
#     for the GC-stress build (make gcstress), so that a value the runtime holds where the
#     collector cannot see it is freed at once and its next use is reported;
#  6. mends mruby's faults at their source: every scripts/mruby-patches/*.patch is applied, in
#     name order, to the unpacked source before each build (their contents enter the cache key);
#  7. keeps the Ruby files of mruby's own test suite (test/t/ and each gem's test/ folder of the
#     same source) beside each prefix, in <prefix>-suite/, for the image check's tests and the
#     seeds of its fuzz target.
# The last line on stdout is the mruby prefix (pass it to CMake as QV_MRUBY_DIR): the plain one,
# the sanitized one with --sanitized, the GC-stress one with --gc-stress; everything else goes
# to stderr. Safe to run again: with nothing changed it only checks and prints. It stops first
# thing, saying which folder and what to set, when the cache folder (or CCACHE_DIR) cannot be
# made or written. Each variant's prefix is built under a lock of that variant, so set-ups of
# different variants run side by side and two of the same variant build it once.
set -euo pipefail

readonly MRUBY_VERSION=3.1.0
SCRIPT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly SCRIPT_DIR
BUILD_CONFIG="$SCRIPT_DIR/mruby_build_config.rb"
readonly SANITIZE_CONFIG="$SCRIPT_DIR/mruby_sanitize_config.rb"
readonly GC_STRESS_CONFIG="$SCRIPT_DIR/mruby_gc_stress_config.rb"
readonly PATCH_DIR="$SCRIPT_DIR/mruby-patches"
# The cache folder, ${XDG_CACHE_HOME:-$HOME/.cache}/quvane; set_cache_root sets and checks it.
CACHE_ROOT=""

PACKAGES=(
  cmake g++ make pkg-config dpkg-dev
  libgtest-dev zlib1g-dev libjpeg62-turbo-dev libpng-dev libyaml-cpp-dev
  xfonts-shinonome pcf2bdf
  ruby rake
  clang libclang-rt-dev
  ccache patch
)
# The compiler cache keeps at most this much; ccache drops the least recently used objects.
readonly CCACHE_MAX_SIZE=6.0G

log() { printf '%s\n' "setup: $*" >&2; }
die() {
  printf '%s\n' "setup: error: $*" >&2
  exit 1
}

# Makes the folder $1 unless it is there and checks that a file can be written into it; on
# failure stops with the reason and what to set instead ($2).
check_writable_folder() {
  local dir=$1 remedy=$2 err probe
  if ! err=$(mkdir -p -- "$dir" 2>&1); then
    die "cannot create the cache folder $dir (${err#mkdir: }): $remedy"
  fi
  if ! probe=$(mktemp "$dir/.probe.XXXXXX" 2>&1); then
    die "cannot write into the cache folder $dir (${probe#mktemp: }): $remedy"
  fi
  rm -f -- "$probe"
}

# Sets CACHE_ROOT from XDG_CACHE_HOME, else HOME (an empty one counts as unset), and checks
# that it can be written; the compiler cache too when CCACHE_DIR puts it elsewhere.
set_cache_root() {
  if [[ -n ${XDG_CACHE_HOME:-} ]]; then
    CACHE_ROOT=$XDG_CACHE_HOME/quvane
    check_writable_folder "$CACHE_ROOT" \
      "set XDG_CACHE_HOME to a folder you can write (the set-up keeps its cache in \$XDG_CACHE_HOME/quvane)"
  elif [[ -n ${HOME:-} ]]; then
    CACHE_ROOT=$HOME/.cache/quvane
    check_writable_folder "$CACHE_ROOT" \
      "set XDG_CACHE_HOME to a folder you can write (the set-up keeps its cache in \$XDG_CACHE_HOME/quvane, by default \$HOME/.cache/quvane)"
  else
    die "neither XDG_CACHE_HOME nor HOME is set, so there is no place for the cache of mruby's" \
      "build and of the compiler: set XDG_CACHE_HOME (or HOME) to a folder you can write"
  fi
  if [[ -n ${CCACHE_DIR:-} ]]; then
    check_writable_folder "$CCACHE_DIR" \
      "set CCACHE_DIR to a folder you can write, or unset it to keep the compiler cache in $CACHE_ROOT/ccache"
  fi
}

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    die "cannot run '$*': not root and sudo is not installed"
  fi
}

install_packages() {
  local missing=() p status
  for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [[ $status == installed ]] || missing+=("$p")
  done
  if ((${#missing[@]} == 0)); then
    return
  fi
  log "installing missing packages: ${missing[*]}"
  # Wait for another apt run (another set-up, unattended upgrades) instead of failing.
  local lock_wait=(-o DPkg::Lock::Timeout=600)
  as_root apt-get "${lock_wait[@]}" update >&2 ||
    die "apt-get update failed; install by hand: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get "${lock_wait[@]}" install -y \
    --no-install-recommends "${missing[@]}" >&2 ||
    die "apt-get install failed; install by hand: ${missing[*]}"
}

# Prints the Debian archive entries of the system's apt sources as 'URI SUITE COMPONENTS...'
# lines with a leading '[signed-by=...]' option where the entry has one. Both the one-line
# format (*.list) and the deb822 format (*.sources) are read; only 'deb' entries that point to
# a Debian archive are kept, since those are the ones that also serve source packages.
system_debian_sources() {
  local f
  {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -f $f ]] || continue
      awk '
        { sub(/#.*/, "") }
        $1 != "deb" { next }
        {
          opts = ""; i = 2
          if ($2 ~ /^\[/) {
            while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ }
          }
          uri = $i; line = uri
          for (j = i + 1; j <= NF; j++) line = line " " $j
          signed = ""
          if (match(opts, /signed-by=[^] ]+/)) signed = substr(opts, RSTART, RLENGTH)
          print (signed != "" ? "[" signed "] " : "") line
        }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f $f ]] || continue
      # deb822: stanzas separated by blank lines; a stanza with Enabled: no is skipped.
      awk '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "") {
            n = split(uris, u, " "); m = split(suites, s, " ")
            for (a = 1; a <= n; a++) for (b = 1; b <= m; b++)
              print (signed != "" ? "[signed-by=" signed "] " : "") u[a] " " s[b] " " comps
          }
          types = uris = suites = comps = signed = enabled = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        {
          key = tolower($1); sub(/:$/, "", key)
          val = $0; sub(/^[^:]*:[ \t]*/, "", val); sub(/[ \t]+$/, "", val)
          if (key == "types") types = val
          else if (key == "uris") uris = val
          else if (key == "suites") suites = val
          else if (key == "components") comps = val
          else if (key == "signed-by" && val !~ /^-----/) signed = val
          else if (key == "enabled") enabled = tolower(val)
        }
        END { flush() }' "$f"
    done
  } | awk '
    {
      uri = ($1 ~ /^\[/) ? $2 : $1
      # Debian archives and their mirrors: a debian.org host or a path ending in debian*.
      if (uri ~ /^(https?|file|cdrom):/ && (uri ~ /debian\.org/ || uri ~ /\/debian[a-z-]*\/?$/))
        print
    }' | sort -u
}

# Downloads and unpacks the Debian source package of mruby into $1 (the unpacked tree is
# $1/mruby-$MRUBY_VERSION). apt works on a private source list, lists and cache under the
# cache directory, so the system's apt state is neither read for sources nor changed.
fetch_mruby_source() {
  local work=$1 apt_dir="$CACHE_ROOT/apt" entries
  # The private apt state serves every variant: one download at a time (a few seconds).
  exec 8>"$CACHE_ROOT/.apt.lock"
  flock 8
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  entries=$(system_debian_sources)
  [[ -n $entries ]] || die "no Debian archive found in /etc/apt/sources.list*; cannot fetch mruby"
  # shellcheck disable=SC2001
  sed 's/^/deb-src /' <<<"$entries" >"$apt_dir/sources.list"
  local apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
  )
  # As root apt drops to the _apt user for downloads, which cannot enter a private home.
  if [[ $(id -u) -eq 0 ]]; then
    apt_opts+=(-o "APT::Sandbox::User=root")
  fi
  log "fetching the Debian source of mruby $MRUBY_VERSION"
  # A source that cannot be reached only warns; the download below tells whether one served.
  apt-get "${apt_opts[@]}" -q update >&2 || log "apt-get update of the source lists reported errors"
  mkdir -p "$work/dl"
  (cd "$work/dl" && apt-get "${apt_opts[@]}" -q source --download-only mruby >&2) ||
    die "cannot download the mruby source package (sources tried: $apt_dir/sources.list)"
  exec 8>&-
  local dsc
  dsc=$(find "$work/dl" -maxdepth 1 -name "mruby_$MRUBY_VERSION-*.dsc" | head -n 1)
  [[ -n $dsc ]] || die "the archive's mruby is not $MRUBY_VERSION (got: $(ls "$work/dl"))"
  # apt has checked every file against the signed Sources index, so dpkg-source need not
  # look for the uploader's key.
  dpkg-source -q --no-check -x "$dsc" "$work/mruby-$MRUBY_VERSION" >&2 ||
    die "cannot unpack $dsc"
}

# Prints the paths of our patches to mruby's source, in the order they apply.
mruby_patches() {
  find "$PATCH_DIR" -maxdepth 1 -name '*.patch' -type f 2>/dev/null | LC_ALL=C sort
}

# The parser (y.tab.c) and the keyword table (lex.def) ship generated. mruby's rake rules make
# them again, with bison and gperf, when a file they depend on is newer: lex.def from keywords,
# y.tab.c from parse.y and lex.def (and so from keywords too). Explicit times put them in that
# order whatever the clock does between two writes: the sources two seconds back, lex.def one,
# y.tab.c now. The tree is $1.
order_generated_sources() {
  local core=$1/mrbgems/mruby-compiler/core now
  now=$(date +%s)
  touch -d "@$((now - 2))" "$core/keywords" "$core/parse.y"
  touch -d "@$((now - 1))" "$core/lex.def"
  touch -d "@$now" "$core/y.tab.c"
}

# Stops when a patch (the files $@) changes the grammar or the keywords without the generated
# file that comes of them: the build never runs bison or gperf, so it would go on with the
# shipped one.
check_generated_in_patches() {
  local p files
  for p in "$@"; do
    files=$(sed -n 's|^+++ b/\([^[:space:]]*\).*|\1|p' "$p")
    if grep -qx 'mrbgems/mruby-compiler/core/parse.y' <<<"$files" &&
      ! grep -qx 'mrbgems/mruby-compiler/core/y.tab.c' <<<"$files"; then
      die "the patch $p changes parse.y but not y.tab.c: regenerate y.tab.c (bison) into the patch"
    fi
    if grep -qx 'mrbgems/mruby-compiler/core/keywords' <<<"$files" &&
      ! grep -qx 'mrbgems/mruby-compiler/core/lex.def' <<<"$files"; then
      die "the patch $p changes keywords but not lex.def: regenerate lex.def (gperf) into the patch"
    fi
  done
  return 0
}

# Builds the unpacked tree $1 with our configuration and installs it into the prefix $2.
# Everything in this function, in mruby_build_config.rb and in the patches enters the cache key.
build_mruby() {
  local src=$1 prefix=$2 p patches
  mapfile -t patches < <(mruby_patches)
  check_generated_in_patches "${patches[@]}"
  # Our patches, each exactly as written (no fuzz, not reversed); one that does not apply
  # stops the set-up.
  for p in "${patches[@]}"; do
    log "applying ${p##*/}"
    patch -d "$src" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch <"$p" >&2 ||
      die "the patch $p does not apply to mruby $MRUBY_VERSION"
  done
  order_generated_sources "$src"
  # mrb_noreturn is empty under strict ISO C++ (-std=c++20), so code after mrb_raise would need
  # a dead return; the GNU attribute is accepted in every mode. Declarations only, no ABI change.
  # (First match only: that is mrb_noreturn.)
  local strict='^#elif defined __GNUC__ && !defined __STRICT_ANSI__$'
  sed -i "s/$strict/#elif defined __GNUC__/;T;:a;n;ba" "$src/include/mruby/common.h"
  grep -q '^#elif defined __GNUC__$' "$src/include/mruby/common.h" ||
    die "cannot patch mrb_noreturn in mruby/common.h"
  log "building mruby $MRUBY_VERSION (2 to 7 minutes on an 8-core machine shared with other builds)"
  # A copy of the configuration, since the build writes a lock file beside it.
  cp "$BUILD_CONFIG" "$src/quvane_build_config.rb"
  (cd "$src" && MRUBY_CONFIG="$src/quvane_build_config.rb" MRUBY_BUILD_DIR="$src/build" \
    rake -m -j"$(nproc)" all "$src/build/host/lib/libmruby.flags.mak" >&2) ||
    die "the mruby build failed (see above)"
  local host="$src/build/host"
  [[ -f $host/lib/libmruby.a && -x $host/bin/mrbc ]] ||
    die "the mruby build left no libmruby.a or mrbc"

  mkdir -p "$prefix/lib" "$prefix/bin" "$prefix/include"
  cp "$host/lib/libmruby.a" "$prefix/lib/"
  cp "$host/bin/mrbc" "$prefix/bin/"
  cp -R "$src/include/." "$prefix/include/"
  cp -R "$host/include/." "$prefix/include/"

  # The configuration macros the library was compiled with, from the build's own flags.
  local defines
  defines=$(sed -n 's/^MRUBY_CFLAGS = //p' "$host/lib/libmruby.flags.mak" | tr ' ' '\n' |
    sed -n 's/^-D\(MRB_[A-Z0-9_]*\)$/\1/p' | sort -u)
  [[ -n $defines ]] || die "no configuration macros found in libmruby.flags.mak"
  printf '%s\n' "$defines" >"$prefix/lib/mruby_defines.txt"

  # Put them into the installed mrbconf.h so that every includer agrees with the library.
  local conf="$prefix/include/mrbconf.h" block d
  block="/* Configuration libmruby.a was built with (added by QUVANE's setup.sh). */"
  for d in $defines; do
    block+=$'\n'"#ifndef $d"$'\n'"#define $d"$'\n'"#endif"
  done
  awk -v block="$block" '
    { print }
    /^#define MRUBYCONF_H/ && !done { print ""; print block; done = 1 }' "$conf" >"$conf.new"
  grep -q 'added by QUVANE' "$conf.new" || die "cannot find the include guard of mrbconf.h"
  mv "$conf.new" "$conf"

  printf '%s\n' "mruby $MRUBY_VERSION from Debian's source package, built by $0" \
    "configuration: $BUILD_CONFIG" "patches: $(mruby_patches | sed 's|.*/||' | tr '\n' ' ')" \
    >"$prefix/BUILD-INFO"
}

# Copies the Ruby files of mruby's own test suite from the unpacked tree $1 into the folder $2,
# under their paths in the tree (test/t/*.rb, mrbgems/<gem>/test/*.rb).
install_mruby_suite() {
  local src=$1 dest=$2
  mkdir -p "$dest"
  (cd "$src" && { find test/t -maxdepth 1 -name '*.rb'; find mrbgems -path 'mrbgems/*/test/*.rb'; } |
    sort | xargs cp --parents -t "$dest") || die "cannot copy mruby's test suite from $src"
  [[ -n $(find "$dest" -name '*.rb' -print -quit) ]] || die "no Ruby files in mruby's test suite"
}

# The key hashes the configuration, the recipe, the patches (names and contents) and the
# version (the sanitized and GC-stress prefixes hash their joined configuration and carry
# their own names).
cache_key() {
  local p
  {
    cat "$BUILD_CONFIG"
    declare -f fetch_mruby_source build_mruby order_generated_sources check_generated_in_patches
    while IFS= read -r p; do
      echo "${p##*/}"
      cat "$p"
    done < <(mruby_patches)
    echo "$MRUBY_VERSION"
  } | sha256sum | cut -c1-12
}

prefix_complete() {
  [[ -f $1/lib/libmruby.a && -f $1/lib/mruby_defines.txt && -x $1/bin/mrbc &&
    -f $1/include/mruby.h ]]
}

# Builds the prefix of variant $1 (plain, sanitized or gc-stress) unless it exists. A prefix
# appears complete or not at all (it is renamed into place), and a lock of its variant keeps
# concurrent runs from building it twice (a run of another variant goes on meanwhile). The
# other variants build from the plain configuration with their own appended (BUILD_CONFIG
# names the joined copy during the build) into a prefix of their name.
ensure_mruby() {
  local variant=$1 prefix name=mruby-$MRUBY_VERSION config_dir="" extra=""
  case $variant in
    sanitized) extra=$SANITIZE_CONFIG ;;
    gc-stress) extra=$GC_STRESS_CONFIG ;;
  esac
  if [[ -n $extra ]]; then
    config_dir=$(mktemp -d)
    cat "$BUILD_CONFIG" "$extra" >"$config_dir/mruby_build_config.rb"
    BUILD_CONFIG="$config_dir/mruby_build_config.rb"
    name=mruby-$MRUBY_VERSION-$variant
  fi
  prefix="$CACHE_ROOT/$name-$(cache_key)"
  if ! prefix_complete "$prefix"; then
    exec 9>"$CACHE_ROOT/.$name.lock"
    flock 9
    # Another run may have finished the build while we waited.
    if ! prefix_complete "$prefix"; then
      local work
      work=$(mktemp -d "$CACHE_ROOT/.build.XXXXXX")
      # shellcheck disable=SC2064
      trap "rm -rf '$work'" EXIT
      fetch_mruby_source "$work"
      build_mruby "$work/mruby-$MRUBY_VERSION" "$work/prefix"
      install_mruby_suite "$work/mruby-$MRUBY_VERSION" "$work/suite"
      rm -rf "$prefix" "$prefix-suite"
      mv "$work/prefix" "$prefix"
      mv "$work/suite" "$prefix-suite"
      rm -rf "$work"
      trap - EXIT
      log "mruby installed in $prefix"
    fi
    exec 9>&-
  fi
  [[ -z $config_dir ]] || rm -rf "$config_dir"
  ensure_mruby_suite "$prefix" "$name"
  echo "$prefix"
}

# Installs the test suite beside the prefix $1 when it is missing (a prefix built before the
# suite was kept): the source is fetched once more for it alone, under the lock of the
# prefix's variant (named $2).
ensure_mruby_suite() {
  local prefix=$1 name=$2
  [[ -d $prefix-suite ]] && return
  exec 9>"$CACHE_ROOT/.$name.lock"
  flock 9
  if [[ ! -d $prefix-suite ]]; then
    local work
    work=$(mktemp -d "$CACHE_ROOT/.build.XXXXXX")
    # shellcheck disable=SC2064
    trap "rm -rf '$work'" EXIT
    fetch_mruby_source "$work"
    install_mruby_suite "$work/mruby-$MRUBY_VERSION" "$work/suite"
    mv "$work/suite" "$prefix-suite"
    rm -rf "$work"
    trap - EXIT
    log "mruby's test suite installed in $prefix-suite"
  fi
  exec 9>&-
}

# Creates the compiler cache and sets its size bound (kept in the cache's own ccache.conf).
ensure_ccache() {
  local dir="${CCACHE_DIR:-$CACHE_ROOT/ccache}"
  if [[ "$(CCACHE_DIR=$dir ccache --get-config max_size 2>/dev/null)" != "$CCACHE_MAX_SIZE" ]]; then
    mkdir -p "$dir"
    CCACHE_DIR=$dir ccache --max-size "$CCACHE_MAX_SIZE" >&2
  fi
}

main() {
  command -v dpkg-query >/dev/null 2>&1 ||
    die "dpkg-query not found: this set-up needs Debian 12 or a derivative"
  local variant=plain
  case "${1:-}" in
    "") ;;
    --sanitized) variant=sanitized ;;
    --gc-stress) variant=gc-stress ;;
    *) die "unknown option '$1' (usage: $0 [--sanitized | --gc-stress])" ;;
  esac
  set_cache_root
  install_packages
  ensure_ccache
  ensure_mruby "$variant"
}

# Sourced (by the set-up's tests), it only defines its functions.
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  main "$@"
fi
