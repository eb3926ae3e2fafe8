#!/usr/bin/env bash
# Checks the example outputs of the documentation: every ```console block of docs/*.md is run
# and its output compared with the block. In a block, a line "$ COMMAND" is a command, the
# lines after it up to the next command are what it prints: its output, then its messages
# (the error stream). The blocks of one page run in order in one scratch folder, with `mrs`
# the tool given; a comment line before a block such as
#   <!-- files: hydconv/tests/data/1infiltr=project -->
# copies files or folders of the source tree into that folder first. A block may be indented
# (in a list); its lines lose the indentation of its first line.
# Usage: scripts/check_docs.sh MRS_TOOL [PAGE.md ...]
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
tool=$(realpath "${1:?usage: scripts/check_docs.sh MRS_TOOL [PAGE.md ...]}")
shift
pages=("$@")
if [ ${#pages[@]} -eq 0 ]; then pages=("$source"/docs/*.md); fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mrs-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln -s "$tool" "$work/bin/mrs"
failures=0
blocks=0

# Runs the commands of one block (file $1) in the folder $2; writes what they print to $3.
run_block() {
  local block=$1 folder=$2 printed=$3 command
  : > "$printed"
  while IFS= read -r command; do
    (cd "$folder" && PATH="$work/bin:$PATH" bash -c "$command" > "$work/out" 2> "$work/err") || true
    cat "$work/out" "$work/err" >> "$printed"
  done < <(sed -n 's/^\$ //p' "$block")
}

for page in "${pages[@]}"; do
  name=$(basename "$page")
  folder="$work/${name%.md}"
  mkdir -p "$folder"
  n=0
  inside=0
  indent=0
  while IFS= read -r line || [ -n "$line" ]; do
    if [ $inside -eq 0 ]; then
      if [[ $line =~ ^\<\!--\ files:\ (.*)\ --\>$ ]]; then
        for pair in ${BASH_REMATCH[1]}; do
          cp -r "$source/${pair%%=*}" "$folder/${pair#*=}"
        done
      elif [[ $line =~ ^(\ *)\`\`\`console$ ]]; then
        indent=${#BASH_REMATCH[1]}
        inside=1
        n=$((n + 1))
        : > "$work/block"
      fi
      continue
    fi
    line=${line:$indent}
    if [ "$line" = '```' ]; then
      inside=0
      blocks=$((blocks + 1))
      grep -v '^\$ ' "$work/block" > "$work/expected" || true
      run_block "$work/block" "$folder" "$work/printed"
      if ! diff -u "$work/expected" "$work/printed" > "$work/diff"; then
        echo "check_docs: $name, example $n: the commands print something else:" >&2
        cat "$work/diff" >&2
        failures=$((failures + 1))
      fi
      continue
    fi
    printf '%s\n' "$line" >> "$work/block"
  done < "$page"
done
if [ "$failures" -gt 0 ]; then
  echo "check_docs: $failures of $blocks examples differ" >&2
  exit 1
fi
echo "check_docs: $blocks examples print what the documentation shows"
