#!/usr/bin/env bash
# The conversions of the native build and of the WebAssembly module, line for line:
# same_output.sh NATIVE_PROGRAM MODULE.js
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$1" >"$scratch/native"
node "$2" >"$scratch/module"
lines=$(wc -l <"$scratch/native")
if ! cmp -s "$scratch/native" "$scratch/module"; then
    echo "the module's conversions differ from the native ones:"
    diff "$scratch/native" "$scratch/module" | head -40
    echo "$(diff "$scratch/native" "$scratch/module" | grep -c '^<') of $lines lines differ"
    exit 1
fi
echo "$lines lines the same"
