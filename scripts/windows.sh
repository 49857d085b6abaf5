#!/usr/bin/env bash
# The Windows build on this machine: cross-compiled with MinGW-w64 against the static Qt and
# libcurl that scripts/windows-deps.sh builds (once, into a cache outside the work tree), and run
# through Wine.
#
#   scripts/windows.sh package      # Tarvelo-<version>-win64.zip and .msi in build/windows, signed
#                                   # when a certificate is given (below); prints their paths
#   scripts/windows.sh verify CA.pem  # checks the signatures of the package against that CA
#   scripts/windows.sh throwaway-certificate DIR  # a CA and a code-signing PFX to try signing with
#   scripts/windows.sh msi-test     # installs, upgrades and removes the MSI under Wine
#   scripts/windows.sh test [ARGS]  # every test program under Wine (ctest ARGS), windows under Xvfb
#   scripts/windows.sh screenshot [OUT.png]  # docs/screenshot-windows.png, Tarvelo.exe under Wine
#   scripts/windows.sh wine PROGRAM [ARGS]   # one program under the build's Wine set-up
#   scripts/windows.sh bench [--mb N] [--runs N]  # the command under Wine beside the Linux one
#
# Signing (Authenticode, SHA-256, with osslsigncode): TARVELO_SIGN_PFX names the certificate and
# its key (a PKCS #12 file), TARVELO_SIGN_PASSWORD_FILE a file holding its password (read by
# osslsigncode itself, so it never shows on a command line), TARVELO_SIGN_TIMESTAMP an RFC 3161
# time-stamp server (optional; without one a signature ends with the certificate).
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
        authz.dll | winhttp.dll | mpr.dll | msvcrt.dll | comctl32.dll | normaliz.dll | iphlpapi.dll | shcore.dll | \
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

# The licence texts that go with the programs: those scripts/windows-deps.sh took from the
# source packages of Qt and libcurl, and the copyright files of the MinGW-w64 packages whose
# run-time libraries (libstdc++, libgcc, winpthreads, the C run-time's start-up code) are linked
# in, as installed now; then an index of them all.
collect_licenses() { # DEST
  local dest="$1" licenses pkg library copyright file
  licenses="${TARVELO_WIN_DEPS##*;}"
  if [ ! -f "$licenses/.complete" ]; then
    say "no licence texts in $licenses"
    return 1
  fi
  mkdir -p "$dest"
  cp -r "$licenses/." "$dest/"
  rm -f "$dest/.complete"
  for library in libstdc++.a libgcc.a libgcc_eh.a libwinpthread.a libmingw32.a libmsvcrt.a; do
    file="$(realpath "$("$mingw-g++-posix" -print-file-name="$library")")"
    pkg="$(dpkg -S "$file" | cut -d: -f1)"
    copyright="$(readlink -f "/usr/share/doc/$pkg/copyright")"
    [ -f "$copyright" ] || { say "no copyright file of $pkg"; return 1; }
    printf '%s\t%s\t%s\t%s\n' "$copyright" "$pkg" "$(dpkg-query -W -f='${Version}' "$pkg")" "$library"
  done >"$dest/.runtime"
  # One text per copyright file, naming the packages and libraries it covers.
  python3 - "$dest" <<'PY'
import collections, os, sys
dest = sys.argv[1]
covers = collections.OrderedDict()
for line in open(os.path.join(dest, ".runtime")):
    copyright, package, version, library = line.rstrip("\n").split("\t")
    covers.setdefault(copyright, []).append(f"{library} from {package} {version}")
for copyright, what in covers.items():
    name = "MinGW-w64-" + os.path.basename(os.path.dirname(copyright)) + ".txt"
    text = open(copyright, encoding="utf-8", errors="replace").read()
    with open(os.path.join(dest, name), "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write("The compiler's run-time libraries linked into the programs (" + ", ".join(what)
                + "); the copyright file of their Debian packages:\n\n" + text.rstrip("\n") + "\n")
os.remove(os.path.join(dest, ".runtime"))
PY
  python3 - "$dest" <<'PY'
import os, sys
dest = sys.argv[1]
lines = ["Licences of the software inside Tarvelo.exe and tarvelo-cli.exe",
         "Tarvelo.exe と tarvelo-cli.exe に組み込まれているソフトウェアのライセンス", "",
         "Qt is used under the GNU LGPL version 3 (Qt-LGPL-3.0.txt, Qt-GPL-3.0.txt); the source of",
         "Tarvelo and the way it is built with Qt are public, so Qt can be replaced by another version.", ""]
for folder, dirs, files in sorted(os.walk(dest)):
    dirs.sort()
    for name in sorted(files):
        if name == "README.txt":
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8-sig") as f:
            first = f.readline().strip()
        lines.append(f"{os.path.relpath(path, dest).replace(os.sep, chr(92))}: {first}")
with open(os.path.join(dest, "README.txt"), "w", encoding="utf-8-sig", newline="\r\n") as f:
    f.write("\n".join(lines) + "\n")
PY
}

# Signs a program or installer in place when a certificate is given (see the top of this file).
# Returns 1 when no certificate is given.
sign() { # FILE
  local file="$1" pfx="${TARVELO_SIGN_PFX:-}" password="${TARVELO_SIGN_PASSWORD_FILE:-}" timestamp=()
  if [ -z "$pfx" ] && [ -z "$password" ]; then
    return 1
  fi
  if [ ! -f "$pfx" ] || [ ! -f "$password" ]; then
    say "signing needs both TARVELO_SIGN_PFX and TARVELO_SIGN_PASSWORD_FILE, naming files that exist"
    exit 1
  fi
  if [ -n "${TARVELO_SIGN_TIMESTAMP:-}" ]; then
    timestamp=(-ts "$TARVELO_SIGN_TIMESTAMP")
  fi
  osslsigncode sign -pkcs12 "$pfx" -readpass "$password" -h sha256 \
    -n Tarvelo -i https://tarvelo.example.org/ "${timestamp[@]}" \
    -in "$file" -out "$file.signed" >/dev/null
  mv "$file.signed" "$file"
}

# The per-user installer of the files in STAGE (packaging/windows/Tarvelo.wxs). wixl looks up
# the files relative to the folder of the .wxs, so the build puts it and the stage side by side.
build_msi() { # STAGE VERSION OUT
  local stage="$1" v="$2" out="$3" work
  work="$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-msi.XXXXXX")"
  cp "$here/packaging/windows/Tarvelo.wxs" "$here/packaging/windows/installed.txt" \
    "$build/app/icons/tarvelo.ico" "$work/"
  ln -s "$stage" "$work/stage"
  # The licence texts, one component each, in a list of their own.
  python3 - "$stage" licenses "$work/licenses.wxs" <<'PY'
import os, sys, hashlib
from xml.sax.saxutils import quoteattr
stage, top, out = sys.argv[1:]
xml = ['<?xml version="1.0" encoding="utf-8"?>',
       '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>',
       '<DirectoryRef Id="LicensesFolder">']
ids = []
def ident(prefix, rel):
    return prefix + hashlib.sha1(rel.encode()).hexdigest()[:20]
def walk(rel):
    for name in sorted(os.listdir(os.path.join(stage, rel))):
        child = f"{rel}/{name}"
        if os.path.isdir(os.path.join(stage, child)):
            xml.append(f'<Directory Id="{ident("LicDir", child)}" Name={quoteattr(name)}>')
            walk(child)
            xml.append('</Directory>')
        else:
            cid = ident("Lic", child)
            ids.append(cid)
            xml.append(f'<Component Id="{cid}" Guid="*"><File Id="{cid}" Name={quoteattr(name)}'
                       f' Source={quoteattr("stage/" + child)} KeyPath="yes"/></Component>')
walk(top)
xml.append('</DirectoryRef><ComponentGroup Id="LicenseTexts">')
xml += [f'<ComponentRef Id="{cid}"/>' for cid in ids]
xml.append('</ComponentGroup></Fragment></Wix>')
open(out, "w", encoding="utf-8").write("\n".join(xml) + "\n")
PY
  (cd "$work" && wixl -a x64 -D Version="$v" -D NextVersion="${v%.*}.$((${v##*.} + 1))" \
    -o "$out" Tarvelo.wxs licenses.wxs)
  rm -rf "$work"
}

# The time since the last lap, added to $laps under a name (none: the clock starts).
lap() {
  local now
  now=$(date +%s%N)
  [ $# -eq 0 ] || laps+=" $1 $(( (now - lap_started) / 1000000 )),"
  lap_started=$now
}

package() {
  configure
  build_targets --target Tarvelo tarvelo-cli
  local v stage zip msi signed=yes laps="" lap_started=0
  v="$(version)"
  stage="$build/package/Tarvelo-$v-win64"
  zip="$build/Tarvelo-$v-win64.zip"
  msi="$build/Tarvelo-$v-win64.msi"
  rm -rf "$build/package"
  mkdir -p "$stage"
  "$mingw-strip" -o "$stage/Tarvelo.exe" "$build/app/Tarvelo.exe"
  "$mingw-strip" -o "$stage/tarvelo-cli.exe" "$build/tarvelo-cli.exe"
  check_imports "$stage/Tarvelo.exe"
  check_imports "$stage/tarvelo-cli.exe"
  lap
  sign "$stage/Tarvelo.exe" && sign "$stage/tarvelo-cli.exe" || signed=no
  lap signing
  sed "s/@VERSION@/$v/g" "$here/packaging/windows/readme-ja.txt" >"$stage/お読みください.txt"
  # Qt's own texts (the edit boxes' context menu, the file dialog) in Japanese: the program loads
  # them from "translations" beside itself under a Japanese locale. Debian's file is of the same
  # Qt version as the static build.
  mkdir -p "$stage/translations"
  cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/translations/"
  collect_licenses "$stage/licenses"
  lap licences
  build_msi "$stage" "$v" "$msi.part"
  lap installer
  if [ "$signed" = yes ]; then
    sign "$msi.part"
  fi
  mv "$msi.part" "$msi"
  lap "installer's signature"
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
  lap zip
  say "times (ms):$laps"
  say "$(du -k "$zip" | cut -f1) KiB: $zip"
  say "$(du -k "$msi" | cut -f1) KiB: $msi"
  if [ "$signed" = no ]; then
    say "UNSIGNED: no certificate was given (TARVELO_SIGN_PFX, TARVELO_SIGN_PASSWORD_FILE; see the README)"
  else
    say "signed with $(basename "$TARVELO_SIGN_PFX")"
  fi
  echo "$zip"
  echo "$msi"
}

# The installer under Wine, in the build's prefix, as a user without administrator rights would
# use it: an older version installed, another build of the current one over it, the build under
# test over that (each must replace the one before), the installed command run on a copy of the
# samples with the settings in the user's folder (its log, status and the bytes it leaves must be
# those of the zip's command given the same settings), then the removal, which must take the
# programs and the shortcut and leave the settings.
msi_test() {
  local v stage msi work programs startmenu appdata status copy
  v="$(version)"
  stage="$build/package/Tarvelo-$v-win64"
  msi="$build/Tarvelo-$v-win64.msi"
  if [ ! -f "$msi" ] || [ ! -d "$stage" ]; then
    say "no $msi: run scripts/windows.sh package first"
    return 1
  fi
  work="$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-msi-test.XXXXXX")"
  # An older version of the same installer, with one more file, which the upgrade must remove.
  cp -r "$stage" "$work/old-stage"
  echo "only in the old version" >"$work/old-stage/licenses/old-only.txt"
  build_msi "$work/old-stage" 0.9.0 "$work/old.msi" 2>/dev/null
  # And another build of this version, which must replace this one as well.
  build_msi "$stage" "$v" "$work/rebuilt.msi" 2>/dev/null
  wine_environment
  trap stop_wine EXIT
  windows_path() { echo "Z:${1//\//\\}"; }
  msiexec() { wine64 msiexec "$1" "$(windows_path "$2")" /qn </dev/null >/dev/null 2>&1; }
  appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"
  programs="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Tarvelo"
  startmenu="$appdata/Microsoft/Windows/Start Menu/Programs/Tarvelo.lnk"
  fail() { say "msi-test: $*"; exit 1; }
  uninstall_entries() {
    local root
    for root in HKCU HKLM; do
      wine64 reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s </dev/null 2>/dev/null |
        tr -d '\r' || true
    done
  }
  # Whatever an earlier run left in the prefix goes first: every installed Tarvelo, the settings.
  local code
  for code in $(uninstall_entries | awk '/^HKEY_/ { key = $0 } /DisplayName +REG_SZ +Tarvelo$/ { print key }' |
    sed -n 's/.*\\\({[0-9A-Fa-f-]*}\)$/\1/p'); do
    wine64 msiexec /x "$code" /qn </dev/null >/dev/null 2>&1 || true
  done
  rm -rf "$appdata/Tarvelo"

  msiexec /i "$work/old.msi" || fail "the older installer failed"
  [ -f "$programs/licenses/old-only.txt" ] && [ -f "$programs/installed.txt" ] || fail "the older version is not in $programs"
  [ -f "$startmenu" ] || fail "no Start menu entry"
  msiexec /i "$work/rebuilt.msi" || fail "the installer failed over the older version"
  [ ! -e "$programs/licenses/old-only.txt" ] || fail "the upgrade left the older version's file"
  msiexec /i "$msi" || fail "the installer failed over another build of its version"
  [ "$(wine64 "$programs/tarvelo-cli.exe" --version </dev/null | tr -d '\r')" = "tarvelo-cli (Tarvelo) $v" ] ||
    fail "the installed command is not version $v"
  cmp -s "$programs/Tarvelo.exe" "$stage/Tarvelo.exe" || fail "the installed Tarvelo.exe is not the zip's"
  [ -f "$programs/licenses/README.txt" ] && [ -f "$programs/translations/qtbase_ja.qm" ] || fail "files missing"
  uninstall_entries >"$work/uninstall.txt"
  # One entry (the older one is gone), with the version and the publisher. (Wine's msiexec ends
  # with 0 whatever happened, so everything is judged by its effects.)
  [ "$(grep -ac 'DisplayName.*REG_SZ *Tarvelo$' "$work/uninstall.txt")" -eq 1 ] &&
    grep -aq "DisplayVersion.*REG_SZ *$v$" "$work/uninstall.txt" &&
    grep -aq 'Publisher.*REG_SZ *Tarvelo project$' "$work/uninstall.txt" ||
    fail "not one uninstall entry with version $v and the publisher"

  # The installed command keeps its settings in the user's folder; the zip's is given them.
  mkdir -p "$appdata/Tarvelo"
  # Settings other than the defaults, so that a command that did not read them shows.
  sed 's/^size=.*/size=3\r/; s/^spacing=.*/spacing=7\r/' "$here/samples/set.ini" >"$work/set.ini"
  cmp -s "$work/set.ini" "$here/samples/set.ini" && fail "samples/set.ini has no size or spacing line"
  cp "$work/set.ini" "$appdata/Tarvelo/set.ini"
  for copy in zip installed; do
    mkdir -p "$work/$copy"
    cp -a "$here/samples/." "$work/$copy/samples/"
    rm -f "$work/$copy/samples/set.ini" "$work/$copy/samples/make_samples.py"
  done
  set +e
  wine64 "$stage/tarvelo-cli.exe" --ini "$(windows_path "$work/set.ini")" \
    "$(windows_path "$work/zip/samples")" </dev/null >"$work/zip.log" 2>/dev/null
  status=$?
  wine64 "$programs/tarvelo-cli.exe" "$(windows_path "$work/installed/samples")" </dev/null \
    >"$work/installed.log" 2>/dev/null
  [ $? -eq "$status" ] || fail "the installed command ended otherwise than the zip's"
  set -e
  sed -i 's/\\zip\\samples/\\COPY\\samples/g' "$work/zip.log"
  sed -i 's/\\installed\\samples/\\COPY\\samples/g' "$work/installed.log"
  [ -s "$work/zip.log" ] && cmp -s "$work/zip.log" "$work/installed.log" ||
    { diff "$work/zip.log" "$work/installed.log" | head -20 >&2; fail "the installed command's log differs"; }
  diff -r "$work/zip/samples" "$work/installed/samples" >/dev/null || fail "the two copies differ afterwards"

  msiexec /x "$msi" || fail "the removal failed"
  [ ! -e "$programs" ] || fail "the removal left $programs"
  [ ! -e "$startmenu" ] || fail "the removal left the Start menu entry"
  [ -f "$appdata/Tarvelo/set.ini" ] || fail "the removal took the user's settings"
  rm -rf "$appdata/Tarvelo" "$work"
  say "msi-test: 0.9.0, another build of $v and this one installed over each other, the installed command ran on the samples as the zip's does, removed"
}

# Checks that the programs in the zip and the installer carry valid signatures made with a
# certificate of the given CA.
verify() { # CA.pem
  local ca="$1" v work file
  v="$(version)"
  work="$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-verify.XXXXXX")"
  unzip -q "$build/Tarvelo-$v-win64.zip" "Tarvelo-$v-win64/Tarvelo.exe" "Tarvelo-$v-win64/tarvelo-cli.exe" -d "$work"
  for file in "$work/Tarvelo-$v-win64/Tarvelo.exe" "$work/Tarvelo-$v-win64/tarvelo-cli.exe" \
    "$build/Tarvelo-$v-win64.msi"; do
    if ! osslsigncode verify -CAfile "$ca" -in "$file" >"$work/verify.log" 2>&1; then
      cat "$work/verify.log" >&2
      say "the signature of $(basename "$file") does not verify"
      rm -rf "$work"
      return 1
    fi
    grep -q 'Message digest algorithm *: SHA256' "$work/verify.log" || { say "$(basename "$file"): not SHA-256"; cat "$work/verify.log" >&2; rm -rf "$work"; return 1; }
    say "signature verified: $(basename "$file")"
  done
  rm -rf "$work"
}

# A CA and a code-signing certificate issued by it, made now, to try signing with: DIR/ca.pem,
# DIR/signer.pfx and DIR/password (the PFX's password).
throwaway_certificate() { # DIR
  local dir="$1"
  mkdir -p "$dir"
  (
    cd "$dir"
    umask 077
    openssl rand -hex 16 >password
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
      -subj "/CN=Tarvelo throwaway CA" -addext basicConstraints=critical,CA:TRUE \
      -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
      -subj "/CN=Tarvelo throwaway signer" 2>/dev/null
    printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature \
      extendedKeyUsage=codeSigning >signer.ext
    openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
      -extfile signer.ext -out signer.pem 2>/dev/null
    openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out signer.pfx \
      -passout file:password
    rm -f ca.key signer.key signer.csr signer.ext ca.srl
  )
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
  if [ $# -gt 0 ]; then
    on_test_display ctest --preset windows --repeat after-timeout:2 "$@"
    return
  fi
  on_test_display ctest --preset windows -LE '^app$' --repeat after-timeout:2
  # The window's tests one at a time (two test windows on one display take the activation from
  # each other), at 100% and again at the offices' 150% and 200% scaling, as Windows sets it for
  # the user (LogPixels); the prefix is put back to 100% after.
  local pixels
  for pixels in 96 144 192; do
    say "the window's tests at $((pixels * 100 / 96))% scaling"
    set_log_pixels "$pixels"
    on_test_display ctest --preset windows -L '^app$' --no-tests=error -j1 --repeat after-timeout:2 \
      || { set_log_pixels 96; return 1; }
  done
  set_log_pixels 96
}

# Runs a command on an X display of its own (Windows programs with a window need one under Wine).
# The Wine server stays up for the whole command and its desktop starts first, on that display
# (a desktop started without one leaves every window without a screen): a test program starting
# while the server starts, or while it ends after the previous one, has hung until its timeout or
# failed at once. A test that times out is run once more by the callers (one that hangs for real
# still fails).
on_test_display() {
  xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" bash -c \
    'wineserver -p >/dev/null 2>&1 </dev/null
     wine64 cmd /c exit >/dev/null 2>&1 </dev/null || true
     "$@" </dev/null
     status=$?
     wineserver -k >/dev/null 2>&1 </dev/null || true
     exit $status' on-test-display "$@"
}

set_log_pixels() {
  wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
  wineserver -w >/dev/null 2>&1 </dev/null || true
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
  verify) verify "$2" ;;
  throwaway-certificate) throwaway_certificate "$2" ;;
  msi-test) msi_test ;;
  bench)
    shift
    configure
    build_targets --target tarvelo-cli
    "$here/scripts/setup-deps.sh"
    cmake -S "$here" -B "$here/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELO_BUILD_TESTS=OFF \
      -DTARVELO_BUILD_APP=OFF -DTARVELO_BUILD_BENCH=ON >/dev/null
    cmake --build "$here/build/bench" --target tarvelo-cli tarvelo-format-bench >&2
    wine_environment
    trap stop_wine EXIT
    LINUX_CLI="$here/build/bench/tarvelo-cli" WINDOWS_CLI="$build/tarvelo-cli.exe" \
      FORMAT_BENCH="$here/build/bench/bench/tarvelo-format-bench" "$here/bench/wine_bench.sh" "$@"
    ;;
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
    echo "usage: scripts/windows.sh package | verify CA.pem | throwaway-certificate DIR | msi-test |" >&2
    echo "       test [CTEST ARGS] | screenshot [OUT.png] | wine PROGRAM [ARGS] | bench [--mb N] [--runs N]" >&2
    exit 2
    ;;
esac
