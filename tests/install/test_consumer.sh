#!/usr/bin/env bash
# A small project outside the tree finds the installed library with find_package(Brixo95)
# and computes the 4000 DM case.
#   test_consumer.sh <build dir> <C++ compiler>
set -euo pipefail
build=$1 compiler=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brixo_consumer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
cmake -S "$(dirname "$0")/consumer" -B "$scratch/build" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_PREFIX_PATH="$scratch/prefix" >"$scratch/configure.log" ||
    { cat "$scratch/configure.log"; exit 1; }
cmake --build "$scratch/build" >"$scratch/build.log" || { cat "$scratch/build.log"; exit 1; }
out=$("$scratch/build/consumer")
echo "$out"
[ "$out" = "wage tax 720.50, net wage 2364.63" ] || { echo "FAIL: unexpected output"; exit 1; }
echo "PASS: the installed Brixo95::payroll computes the 4000 DM case"
