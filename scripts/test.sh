#!/usr/bin/env bash
# Builds BRIXO 95 with its tests and runs all of them: unit and screen tests, the fuzz
# corpora, and the end-to-end tests in tmux. Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${BRIXO_BUILD_PACKAGES[@]}" tmux

build_into "$BRIXO_ROOT/build"
ctest --test-dir "$BRIXO_ROOT/build" --output-on-failure -j"$(nproc)"

# Sanitizer build: goes here (a second build folder with -DBRIXO_SANITIZE=ON and its ctest).
