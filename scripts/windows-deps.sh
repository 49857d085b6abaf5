#!/usr/bin/env bash
# Builds what the Windows program links that Debian ships no Windows build of: a static Qt
# (Core, Gui, Widgets with the windows, offscreen and minimal platform plugins), a static libcurl
# that speaks TLS through Schannel (so https trusts the Windows certificate store), and GoogleTest
# for the Windows test programs. Everything is built from Debian's own source packages with the
# MinGW-w64 cross compiler.
#
# Each library goes to a cache outside the work tree, in a folder of its own keyed by its source
# version, the compiler, the toolchain file and its options below, and is built only when that
# folder is missing (so a change to libcurl's options does not rebuild Qt). Prints the folders,
# separated by ";" (a CMake list, for CMAKE_PREFIX_PATH); all else goes to standard error.
#
#   scripts/windows-deps.sh            # build what is missing, print the prefixes
#   TARVELO_WIN_CACHE=DIR ...          # cache root (default: /var/cache/tarvelo-win)
set -euo pipefail
# The libraries are built on their own; a prefix list of an earlier run must not leak into them.
unset TARVELO_WIN_DEPS
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup-deps.sh" --windows >&2

cache_root="${TARVELO_WIN_CACHE:-/var/cache/tarvelo-win}"
jobs="${TARVELO_WIN_JOBS:-$(nproc)}"
toolchain="$here/cmake/mingw-w64-x86_64.cmake"

installed_version() { dpkg-query -W -f='${Version}' "$1"; }

# Qt's cross build needs the host's own Qt tools of the same version, so the host package's
# version names the source to build.
qt_version="$(installed_version qt6-base-dev)"
curl_version="$(installed_version libcurl4-openssl-dev)"
gtest_version="$(installed_version googletest)"
gcc_version="$(x86_64-w64-mingw32-g++-posix -dumpfullversion)"

qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_md4c=OFF -DFEATURE_system_sqlite=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_testlib=OFF
  -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF
  # The source package leaves out the tablet library; "no" OpenGL removes desktop and dynamic GL.
  -DFEATURE_tabletevent=OFF -DINPUT_opengl=no
)
curl_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF
  -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF
  -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DENABLE_UNIX_SOCKETS=OFF
  # No CA file or folder of the build machine: with none, Schannel checks servers against the
  # Windows certificate store. (Left to itself, the build would find this Linux machine's bundle
  # and every https link on Windows would fail.)
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
)
gtest_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF)

common_key="gcc=$gcc_version
$(cat "$toolchain")"

# Prints the cache folder of one library: NAME-KEY.
prefix_of() { # name version options...
  local name="$1" version="$2"
  shift 2
  printf '%s\n' "$cache_root/$name-$(printf '%s\n%s\n%s' "$version" "$*" "$common_key" | sha256sum | cut -c1-16)"
}
gtest_prefix="$(prefix_of gtest "$gtest_version" "${gtest_options[@]}")"
curl_prefix="$(prefix_of curl "$curl_version" "${curl_options[@]}")"
qt_prefix="$(prefix_of qt "$qt_version" "${qt_options[@]}")"
all_prefixes="$gtest_prefix;$curl_prefix;$qt_prefix"

complete() { [ -f "$gtest_prefix/.complete" ] && [ -f "$curl_prefix/.complete" ] && [ -f "$qt_prefix/.complete" ]; }

if complete; then
  echo "$all_prefixes"
  exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
flock 9
if complete; then
  echo "$all_prefixes"
  exit 0
fi

started=$(date +%s)
work="$cache_root/work"
rm -rf "$work"
mkdir -p "$work"

# Debian's source packages, through a private source list built from the machine's own apt
# sources, so the system's apt configuration is left as it is.
fetch_sources() { # package...
  local aptdir="$work/apt"
  if [ ! -f "$aptdir/sources.list" ]; then
    mkdir -p "$aptdir/lists/partial"
    python3 - "$aptdir/sources.list" <<'PY'
import glob, re, sys
out = []
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        for line in open(path):
            m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
            if m:
                out.append("deb-src %s%s %s %s" % (m.group(1) or "", m.group(2), m.group(3), m.group(4).strip()))
    except OSError:
        pass
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in open(path).read().split("\n\n"):
        fields = {}
        for line in stanza.splitlines():
            if ":" in line and not line.startswith("#"):
                k, v = line.split(":", 1)
                fields[k.strip().lower()] = v.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        opts = "[signed-by=%s] " % fields["signed-by"] if "signed-by" in fields else ""
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                out.append("deb-src %s%s %s %s" % (opts, uri, suite, fields.get("components", "main")))
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY
  fi
  local apt_private=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=$aptdir/none"
                     -o "Dir::State::Lists=$aptdir/lists")
  if [ ! -f "$aptdir/updated" ]; then
    apt-get "${apt_private[@]}" update -qq >&2
    touch "$aptdir/updated"
  fi
  (cd "$work" && apt-get "${apt_private[@]}" source -qq "$@" >&2)
}

# Builds and installs one library into its cache folder, unless it is there already.
build_into() { # prefix source-folder options...
  local prefix="$1" src="$2"
  shift 2
  [ -f "$prefix/.complete" ] && return 0
  local name build
  name="$(basename "$prefix")"
  build="$work/build-$name"
  echo "Building $name into $prefix" >&2
  rm -rf "$prefix" "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  nice -n 10 cmake --build "$build" -j "$jobs" >&2
  cmake --install "$build" >&2
  printf '%s\n' "$@" >"$prefix/.options"
  touch "$prefix/.complete"
}

build_into "$gtest_prefix" /usr/src/googletest "${gtest_options[@]}"
if [ ! -f "$curl_prefix/.complete" ]; then
  fetch_sources curl
  build_into "$curl_prefix" "$(echo "$work"/curl-*/)" "${curl_options[@]}"
fi
if [ ! -f "$qt_prefix/.complete" ]; then
  echo "Qt takes about 40 minutes on 2 cores" >&2
  fetch_sources qt6-base
  build_into "$qt_prefix" "$(echo "$work"/qt6-base-*/)" "${qt_options[@]}"
fi

rm -rf "$work"
echo "Windows libraries built in $(( $(date +%s) - started )) s" >&2
echo "$all_prefixes"
