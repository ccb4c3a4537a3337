#!/bin/bash
# Fails, naming them, when a source includes a file by a path that climbs out of its folder.
cd "$1" || exit 2
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*\.\./' \
             --include='*.h' --include='*.cpp' --include='*.hpp' src python tests bench fuzz)
if [[ -n $found ]]; then
  echo "includes that climb out of their folder:" >&2
  echo "$found" >&2
  exit 1
fi
