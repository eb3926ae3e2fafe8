#!/usr/bin/env bash
# Shows that a failing build is not silent: in a copy of the source tree (build folders left
# out) a syntax error is planted in a header that the first sources compiled include, then
# scripts/test.sh runs there. It must fail, and what it printed (both streams, as a terminal
# shows them) must hold the compiler's error with the file and the line.
# Usage: scripts/check_build_output.sh   (also a test of the suite)
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
copy=$(mktemp -d "${TMPDIR:-/tmp}/mrs-build-error.XXXXXX")
trap 'rm -rf "$copy"' EXIT

tar -C "$source" --exclude='./build*' --exclude='./.git' -cf - . | tar -C "$copy" -xf -
header=common/include/mrs/text_format.h
printf '\nint planted_syntax_error(  // the check of scripts/check_build_output.sh\n' >> "$copy/$header"
line=$(wc -l < "$copy/$header")

status=0
(cd "$copy" && MRS_JOBS=2 scripts/test.sh) > "$copy/terminal.txt" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  echo "check_build_output: scripts/test.sh succeeded on a tree with a syntax error" >&2
  exit 1
fi
if ! grep -q "$header:$line" "$copy/terminal.txt" || ! grep -q "error:" "$copy/terminal.txt"; then
  echo "check_build_output: scripts/test.sh exited $status without the compiler's error; it printed:" >&2
  cat "$copy/terminal.txt" >&2
  exit 1
fi
echo "check_build_output: scripts/test.sh exited $status and showed the error:"
grep -m 3 "error" "$copy/terminal.txt"
