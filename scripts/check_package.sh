#!/usr/bin/env bash
# Checks a built package the way a user meets it: unpacked into a temporary root, mrs runs
# (--version and the demonstration) with that root's libraries, every desktop entry passes
# desktop-file-validate, and every program an entry starts is in the package.
# Usage: scripts/check_package.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
failures=0
fail() { echo "check_package: $*" >&2; failures=$((failures + 1)); }

libdirs=$(find "$root" -name 'libemfield.so*' -printf '%h\n' | sort -u | paste -sd:)
[ -n "$libdirs" ] || fail "libemfield is not in the package"
[ -f "$root/usr/include/emfield.h" ] || fail "emfield.h is not in the package"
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
if [ "$failures" -gt 0 ]; then
  echo "check_package: $failures failures" >&2
  exit 1
fi
echo "check_package: $(basename "$deb") passed"
