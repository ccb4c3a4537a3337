#!/usr/bin/env bash
# Builds BRIXO 95 with its tests and runs all of them: unit and screen tests, the fuzz
# corpora, and the end-to-end tests in tmux. Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${BRIXO_BUILD_PACKAGES[@]}" "${BRIXO_TEST_PACKAGES[@]}"

build_into "$BRIXO_ROOT/build"
install_axe
ctest --test-dir "$BRIXO_ROOT/build" --output-on-failure -j"$(nproc)"

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer (any
# finding ends the test that met it), including the program inside the end-to-end tests.
# The WebAssembly module is left out: the sanitizers cannot see into it, and so the page's
# tests meet here the page that asks the server for every figure.
build_into "$BRIXO_ROOT/build-sanitize" -DBRIXO_SANITIZE=ON -DBRIXO_BENCH=OFF -DBRIXO_WASM=OFF
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$BRIXO_ROOT/scripts/lsan.supp":print_suppressions=0 \
    ctest --test-dir "$BRIXO_ROOT/build-sanitize" --output-on-failure -j"$(nproc)"
