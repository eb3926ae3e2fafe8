#!/usr/bin/env bash
# Checks a built package the way a user meets it: unpacked into a temporary root, mrs runs
# (--version and the demonstration) with that root's libraries, every desktop entry passes
# desktop-file-validate, and every program an entry starts is in the package; the desktop
# programs answer --help and --version without a display; a C program builds against the
# library through pkg-config and runs; lintian --pedantic finds no error and no warning but
# the expected ones; installed and removed with dpkg (in a private dpkg database), the
# package leaves no state behind.
# Usage: scripts/check_package.sh PACKAGE.deb
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
deb=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
failures=0
fail() { echo "check_package: $*" >&2; failures=$((failures + 1)); }

libdirs=$(find "$root" -name 'libemfield.so*' -printf '%h\n' | sort -u | paste -sd:)
[ -n "$libdirs" ] || fail "libemfield is not in the package"
for header in emfield.h emfield_fine.h; do
  [ -f "$root/usr/include/$header" ] || fail "$header is not in the package"
done
pc=$(find "$root" -name emfield.pc | head -n 1)
[ -n "$pc" ] || fail "emfield.pc is not in the package"
[ -f "$root/usr/share/man/man1/mrs.1.gz" ] || fail "the manual page mrs.1.gz is not in the package"
[ -f "$root/usr/share/bash-completion/completions/mrs" ] || fail "the bash completion is not in the package"
[ -f "$root/usr/share/doc/mrs-suite/copyright" ] || fail "the copyright file is not in the package"

export LD_LIBRARY_PATH="$libdirs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$root/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
version=$("$root/usr/bin/mrs" --version) || fail "mrs --version failed"
echo "check_package: $version"
(cd "$root" && "$root/usr/bin/mrs" demo "$root/demo" > "$root/demo.log" 2>&1) || { cat "$root/demo.log"; fail "mrs demo failed"; }
[ -f "$root/demo/results.png" ] || fail "mrs demo drew no picture"
# The Python module, for Debian's python3 (not another python3 that PATH may find first).
pydir="$root/usr/lib/python3/dist-packages"
ls "$pydir"/mrs.*.so > /dev/null 2>&1 || fail "the Python module mrs is not in the package"
pyversion=$(cd "$root" && PYTHONPATH="$pydir" /usr/bin/python3 -c "import mrs; print(mrs.__version__)") ||
  fail "python3 -c \"import mrs\" failed"
echo "check_package: python3 module mrs $pyversion"

entries=$(find "$root/usr/share/applications" -name '*.desktop' 2>/dev/null | sort)
[ -n "$entries" ] || fail "no desktop entry in the package"
for entry in $entries; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") does not validate"
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | head -n 1)
  [ -x "$root/usr/bin/$program" ] || fail "$(basename "$entry") starts $program, which is not in the package"
  icon=$(sed -n 's/^Icon=//p' "$entry" | head -n 1)
  find "$root/usr/share/icons" -name "$icon.*" | grep -q . || fail "$(basename "$entry"): no icon $icon"
done
echo "check_package: $(echo "$entries" | wc -w) desktop entries checked"

# The desktop programs on a machine without a display: --help and --version answer.
for program in mrskernel mrsinv mrsmodel hydconv; do
  [ -x "$root/usr/bin/$program" ] || continue
  for option in --help --version; do
    if ! env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" "$option" \
         > "$root/answer.txt" 2>&1; then
      cat "$root/answer.txt"; fail "$program $option failed without a display"
    elif ! grep -q "$program" "$root/answer.txt"; then
      fail "$program $option does not name the program"
    fi
  done
done

# Another project's C program against the library, found through pkg-config in the root.
if [ -n "$pc" ]; then
  flags=$(PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$(dirname "$pc")" pkg-config --cflags --libs emfield)
  echo "check_package: pkg-config --cflags --libs emfield: $flags"
  # shellcheck disable=SC2086
  if cc -std=c89 -pedantic -Wall -Wextra -Werror "$source/emfield/tests/installed/field_at_centre.c" \
        -o "$root/field_at_centre" $flags -lm; then
    "$root/field_at_centre" || fail "the C program against libemfield gave a wrong field"
  else
    fail "the C program does not build against the installed libemfield"
  fi
fi

# lintian: no error; the warnings of a library shipped inside the program package (its
# development link, header and pkg-config file are in the one package, not in a lib and a
# -dev package) are expected.
if ! command -v lintian > /dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends lintian > /dev/null
fi
expected_warnings='package-name-doesnt-match-sonames|link-to-shared-library-in-wrong-package'
lintian --pedantic --tag-display-limit 0 "$deb" > "$root/lintian.txt" 2>&1 || true
cat "$root/lintian.txt"
if grep -q '^E: ' "$root/lintian.txt"; then fail "lintian reports errors"; fi
if grep '^W: ' "$root/lintian.txt" | grep -Evq "$expected_warnings"; then fail "lintian reports unexpected warnings"; fi

# Installed and removed with dpkg in a private database: nothing stays (no "config-files").
admin="$root/dpkg-admin"
mkdir -p "$admin/updates" "$admin/info" "$root/inst"
: > "$admin/status"
dpkg_private=(dpkg --admindir="$admin" --instdir="$root/inst" --force-not-root --force-depends
              --force-bad-path --log=/dev/null)
"${dpkg_private[@]}" -i "$deb" > "$root/dpkg.log" 2>&1 || { cat "$root/dpkg.log"; fail "dpkg -i failed"; }
"${dpkg_private[@]}" -r mrs-suite >> "$root/dpkg.log" 2>&1 || { cat "$root/dpkg.log"; fail "dpkg -r failed"; }
state=$(dpkg-query --admindir="$admin" -W -f='${db:Status-Abbrev}' mrs-suite 2>/dev/null || true)
case "$state" in
  ""|"un "*) echo "check_package: installed and removed, no state left" ;;
  *) fail "after removal the package is in the state '$state'" ;;
esac
left=$(find "$root/inst" -type f | head -n 5)
[ -z "$left" ] || fail "removal left files: $left"
if [ "$failures" -gt 0 ]; then
  echo "check_package: $failures failures" >&2
  exit 1
fi
echo "check_package: $(basename "$deb") passed"
