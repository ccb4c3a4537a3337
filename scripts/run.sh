#!/usr/bin/env bash
# Builds BRIXO 95 and starts it in the working folder run/, which is seeded from data/.
# A Stamm.dat already in run/ is the user's own settings and is never overwritten.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${BRIXO_BUILD_PACKAGES[@]}"
build_into "$BRIXO_ROOT/build"

work="$BRIXO_ROOT/run"
mkdir -p "$work"
for file in Stamm.dat BEDIENUNG.DOC; do
    [ -e "$work/$file" ] || cp "$BRIXO_ROOT/data/$file" "$work/$file"
done
cd "$work"
exec "$BRIXO_ROOT/build/brixo95"
