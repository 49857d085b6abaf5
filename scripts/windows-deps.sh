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
# Beside the libraries it keeps the licence texts that come with them (see collect_licenses), in
# a folder keyed by the source versions; the Windows package ships them.
#
#   scripts/windows-deps.sh            # build what is missing, print the prefixes
#                                      # (the last one: the licence texts)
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
# The third-party code inside Qt that the static Qt above puts into the programs (QtCore, QtGui,
# QtWidgets, the platform and image format plugins), by the Id of its qt_attribution.json: each
# one's licence and notice ship with the programs. Not listed: what this configuration leaves out
# (network, SQL, Vulkan, OpenGL, X11, D-Bus, macOS, Android, WebAssembly) and the build tools.
qt_third_party=(
  # QtCore
  doubleconversion easing blake2 md4 md5 rfc6234 sha1 sha3_endian sha3_keccak siphash tinycbor
  zlib pcre2 pcre2-sljit unicode-character-database unicode-cldr
  # QtGui and its image format plugins
  freetype freetype-zlib freetype-bdf freetype-pcf harfbuzz-ng libpng libjpeg md4c grayraster
  smooth-scaling-algorithm xserverhelper aglfn icc-sRGB-color-profile webgradients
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
# The licence texts depend on the sources alone and on the list of Qt's parts above.
licenses_prefix="$(prefix_of licenses "$qt_version $curl_version" "${qt_third_party[@]}" "layout 1")"
all_prefixes="$gtest_prefix;$curl_prefix;$qt_prefix;$licenses_prefix"

complete() {
  [ -f "$gtest_prefix/.complete" ] && [ -f "$curl_prefix/.complete" ] && [ -f "$qt_prefix/.complete" ] &&
    [ -f "$licenses_prefix/.complete" ]
}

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

# The unpacked source of a package in the work folder, fetched when it is not there yet.
source_of() { # package
  local dir
  for dir in "$work/$1"-*/; do
    [ -d "$dir" ] && echo "$dir" && return 0
  done
  fetch_sources "$1"
  for dir in "$work/$1"-*/; do
    [ -d "$dir" ] && echo "$dir" && return 0
  done
  echo "windows-deps: no source folder of $1 in $work" >&2
  return 1
}

# The licence texts of what the programs link, copied from the very sources the libraries are
# built from: Qt's own licences and Debian's copyright file of its source, the licence and notice
# of each part of qt_third_party, and curl's. UTF-8 with a byte-order mark and CR LF line ends, so
# that Notepad on every Windows 10 and 11 shows them right. (The compiler's run-time libraries
# come from the installed MinGW-w64 packages when the zip is made: scripts/windows.sh.)
collect_licenses() { # qt-source curl-source
  local part="$licenses_prefix.part"
  rm -rf "$part" "$licenses_prefix"
  mkdir -p "$part"
  python3 - "$1" "$2" "$part" "$qt_version" "$curl_version" "${qt_third_party[@]}" <<'PY'
import json, os, sys
qt, curl, out, qt_version, curl_version, *wanted = sys.argv[1:]

def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().replace("\r\n", "\n")

def write(name, text):
    path = os.path.join(out, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(text.rstrip("\n") + "\n")

qt = qt.rstrip("/")
qt_name = f"Qt {qt_version.split('+')[0]}"
qt_source = f"(Debian source package qt6-base {qt_version})\n\n"
write("Qt-LGPL-3.0.txt", f"{qt_name}: the GNU Lesser General Public License version 3, under which"
      " Qt is used\n" + qt_source + read(os.path.join(qt, "LICENSES/LGPL-3.0-only.txt")))
write("Qt-GPL-3.0.txt", f"{qt_name}: the GNU General Public License version 3, which the LGPL"
      " builds on\n" + qt_source + read(os.path.join(qt, "LICENSES/GPL-3.0-only.txt")))
write("Qt-Debian-copyright.txt", f"{qt_name}: Debian's list of the copyrights in its source\n"
      + qt_source + read(os.path.join(qt, "debian/copyright")))

parts = {}
for folder, dirs, files in os.walk(qt):
    dirs[:] = [d for d in dirs if d not in ("tests", "examples", "debian")]
    if "qt_attribution.json" in files:
        entries = json.loads(read(os.path.join(folder, "qt_attribution.json")), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            parts[entry["Id"]] = (folder, entry)
for part in wanted:
    if part not in parts:
        sys.exit(f"windows-deps: Qt's source has no third-party part {part} any more; update qt_third_party")
    folder, e = parts[part]
    text = e["Name"] + (" " + e["Version"] if e.get("Version") else "") + ", inside Qt\n"
    text += "".join(f"{label}: {e[key]}\n" for label, key in
                    (("Use", "QtUsage"), ("Home page", "Homepage"), ("Licence", "License")) if e.get(key))
    if e.get("Copyright"):
        text += "\n" + e["Copyright"].strip() + "\n"
    if e.get("CopyrightFile"):
        text += "\n" + read(os.path.join(folder, e["CopyrightFile"]))
    files = e.get("LicenseFiles") or ([e["LicenseFile"]] if e.get("LicenseFile") else [])
    for name in files:
        text += "\n" + read(os.path.join(folder, name))
    write(f"Qt-third-party/{part}.txt", text)

write("curl.txt", f"curl {curl_version.split('-')[0]} (Debian source package curl {curl_version}),"
      " libcurl:\n\n" + read(os.path.join(curl, "COPYING")))
PY
  touch "$part/.complete"
  mv "$part" "$licenses_prefix"
}

build_into "$gtest_prefix" /usr/src/googletest "${gtest_options[@]}"
if [ ! -f "$curl_prefix/.complete" ]; then
  build_into "$curl_prefix" "$(source_of curl)" "${curl_options[@]}"
fi
if [ ! -f "$qt_prefix/.complete" ]; then
  echo "Qt takes about 40 minutes on 2 cores" >&2
  build_into "$qt_prefix" "$(source_of qt6-base)" "${qt_options[@]}"
fi
if [ ! -f "$licenses_prefix/.complete" ]; then
  collect_licenses "$(source_of qt6-base)" "$(source_of curl)"
fi

rm -rf "$work"
echo "Windows libraries built in $(( $(date +%s) - started )) s" >&2
echo "$all_prefixes"
