#!/usr/bin/env bash
# The Windows build on this machine: cross-compiled with MinGW-w64 against the static Qt and
# libcurl that scripts/windows-deps.sh builds (once, into a cache outside the work tree), and run
# through Wine.
#
#   scripts/windows.sh package      # Tarvelo-<version>-win64.zip in build/windows; prints its path
#   scripts/windows.sh test [ARGS]  # every test program under Wine (ctest ARGS), windows under Xvfb
#   scripts/windows.sh screenshot [OUT.png]  # docs/screenshot-windows.png, Tarvelo.exe under Wine
#   scripts/windows.sh wine PROGRAM [ARGS]   # one program under the build's Wine set-up
#
# ./run --windows and ./test --windows call it. The Wine prefix lives in build/windows/wine, so
# nothing touches the user's own; every Wine process sees code page 932 (LC_ALL=ja_JP.UTF-8).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/windows"
mingw=x86_64-w64-mingw32

say() { echo "windows: $*" >&2; }

# The cache prefix of the Windows libraries (built when missing).
TARVELO_WIN_DEPS="$("$here/scripts/windows-deps.sh")"
export TARVELO_WIN_DEPS

configure() {
  cmake --preset windows -S "$here" >/dev/null
}

build_targets_of() { cmake --build "$@"; }
build_targets() { build_targets_of "$build" "$@"; }

wine_environment() {
  export WINEPREFIX="$build/wine"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  # Under Wine this makes the ANSI code page 932, as on the Japanese systems the tool serves.
  export LC_ALL=ja_JP.UTF-8
  export PATH="/usr/lib/wine:$PATH"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating the Wine prefix in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wine64 wineboot -i >/dev/null 2>&1 </dev/null
    wineserver -w >/dev/null 2>&1 </dev/null || true
  fi
  # The window tests' windows are not handed to a window manager: there is none on the test
  # run's X server, and Wine would wait two seconds for one each time a window is hidden. (Only
  # for the test program: Tarvelo.exe itself keeps the frame the screenshot leaves out.)
  if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine64 reg add 'HKCU\Software\Wine\AppDefaults\tarvelo_tests_app.exe\X11 Driver' \
      /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
    wineserver -w >/dev/null 2>&1 </dev/null || true
  fi
}

# Ends the Wine processes of the prefix; its output must not hold a caller's pipe open.
stop_wine() {
  WINEPREFIX="$build/wine" /usr/lib/wine/wineserver -k >/dev/null 2>&1 </dev/null || true
}

version() {
  sed -n 's/^project(Tarvelo VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt"
}

# Fails when a program imports a DLL that a plain Windows 10 does not have.
check_imports() {
  local exe="$1" dll bad=0
  while read -r dll; do
    case "${dll,,}" in
      kernel32.dll | user32.dll | gdi32.dll | shell32.dll | ole32.dll | oleaut32.dll | advapi32.dll | \
        comdlg32.dll | imm32.dll | winmm.dll | ws2_32.dll | crypt32.dll | bcrypt.dll | uxtheme.dll | \
        dwmapi.dll | version.dll | netapi32.dll | userenv.dll | shlwapi.dll | uuid.dll | secur32.dll | \
        wtsapi32.dll | setupapi.dll | d3d9.dll | d3d11.dll | d2d1.dll | dwrite.dll | dxgi.dll | \
        authz.dll | mpr.dll | msvcrt.dll | comctl32.dll | normaliz.dll | iphlpapi.dll | shcore.dll | \
        api-ms-win-*.dll)
        ;;
      *)
        say "$(basename "$exe") imports $dll, which Windows does not bring"
        bad=1
        ;;
    esac
  done < <("$mingw-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  return $bad
}

package() {
  configure
  build_targets --target Tarvelo tarvelo-cli
  local v stage zip
  v="$(version)"
  stage="$build/package/Tarvelo-$v-win64"
  zip="$build/Tarvelo-$v-win64.zip"
  rm -rf "$build/package"
  mkdir -p "$stage"
  "$mingw-strip" -o "$stage/Tarvelo.exe" "$build/app/Tarvelo.exe"
  "$mingw-strip" -o "$stage/tarvelo-cli.exe" "$build/tarvelo-cli.exe"
  check_imports "$stage/Tarvelo.exe"
  check_imports "$stage/tarvelo-cli.exe"
  sed "s/@VERSION@/$v/g" "$here/packaging/windows/readme-ja.txt" >"$stage/お読みください.txt"
  # Qt's own texts (the edit boxes' context menu, the file dialog) in Japanese: the program loads
  # them from "translations" beside itself under a Japanese locale. Debian's file is of the same
  # Qt version as the static build.
  mkdir -p "$stage/translations"
  cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/translations/"
  # Built with Python's zip module: the Japanese name goes in as UTF-8 with the zip format's
  # UTF-8 flag set, which Explorer and the usual archivers read.
  python3 - "$build/package" "$zip" <<'PY'
import os, sys, zipfile
root, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, root))
os.replace(out + ".part", out)
PY
  say "$(du -k "$zip" | cut -f1) KiB: $zip"
  echo "$zip"
}

# The Linux headless command that the Windows one is compared with: the one ./test built, else
# a release build of it.
linux_cli() {
  if [ -x "$here/build/test/tarvelo-cli" ]; then
    echo "$here/build/test/tarvelo-cli"
  else
    "$here/scripts/setup-deps.sh"
    cmake --preset release -S "$here" >/dev/null
    build_targets_of "$here/build/release" --target tarvelo-cli >&2
    echo "$here/build/release/tarvelo-cli"
  fi
}

run_tests() {
  local compare_with
  compare_with="$(linux_cli)"
  cmake --preset windows -S "$here" -DTARVELO_LINUX_CLI="$compare_with" >/dev/null
  build_targets
  wine_environment
  trap stop_wine EXIT
  cd "$here"
  # Windows programs with a window need an X display under Wine; the whole run gets one.
  xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    ctest --preset windows "$@" </dev/null
}

# docs/screenshot-windows.png: Tarvelo.exe under Wine on Xvfb after a drop of a copy of the samples,
# taken by the second stage of scripts/screenshot.sh.
screenshot() {
  local out="${1:-$here/docs/screenshot-windows.png}" work
  configure
  build_targets --target tarvelo-window-demo
  wine_environment
  trap stop_wine EXIT
  work="$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-screenshot.XXXXXX")"
  mkdir -p "$work/settings"
  cp "$here/samples/set.ini" "$work/settings/set.ini"
  cp -a "$here/samples/." "$work/samples/"
  rm -f "$work/samples/set.ini" "$work/samples/make_samples.py"
  # The demo under Wine, given Windows paths (drive Z: is the root of the Linux file system).
  cat >"$work/demo" <<WRAPPER
#!/usr/bin/env bash
args=()
for a in "\$@"; do args+=("Z:\${a//\//\\\\}"); done
exec wine64 "$build/app/tarvelo-window-demo.exe" "\${args[@]}"
WRAPPER
  chmod +x "$work/demo"
  mkdir -p "$(dirname "$out")"
  xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    "$here/scripts/screenshot.sh" --inside-display "$work/demo" "$work/settings" "$work/samples" "$out" </dev/null
  rm -rf "$work"
  say "saved $out"
}

case "${1:-}" in
  package) package ;;
  screenshot)
    shift
    screenshot "$@"
    ;;
  test)
    shift
    run_tests "$@"
    ;;
  wine)
    shift
    wine_environment
    trap stop_wine EXIT
    wine64 "$@"
    ;;
  *)
    echo "usage: scripts/windows.sh package | test [CTEST ARGS] | screenshot [OUT.png] | wine PROGRAM [ARGS]" >&2
    exit 2
    ;;
esac
