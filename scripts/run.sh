#!/usr/bin/env bash
# Builds the program (nothing else: no tests, benchmarks or module) and starts it in the
# working folder run/, which brixo95 --init seeds from data/. A Stamm.dat already in run/
# is the user's own settings and is never overwritten.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${BRIXO_BUILD_PACKAGES[@]}"
build_into "$BRIXO_ROOT/build" --target brixo95

work="$BRIXO_ROOT/run"
mkdir -p "$work"
cd "$work"
"$BRIXO_ROOT/build/brixo95" --init >/dev/null
exec "$BRIXO_ROOT/build/brixo95"
