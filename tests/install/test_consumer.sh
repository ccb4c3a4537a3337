#!/usr/bin/env bash
# Programs outside the tree build against an installed library, both on the compiler's
# default C++ standard: one with CMake (find_package(Brixo95), the shared and the static
# target), one with pkg-config alone. Each computes the 4000 DM case.
#   test_consumer.sh <C++ compiler> <install prefix>
#   test_consumer.sh <C++ compiler> --install <build dir>   (cmake --install into a scratch prefix first)
set -euo pipefail
compiler=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brixo_consumer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
if [ "$2" = --install ]; then
    prefix=$scratch/prefix
    cmake --install "$3" --prefix "$prefix" >/dev/null
else
    prefix=$2
fi
source_dir=$(cd "$(dirname "$0")/consumer" && pwd)
expected="$(sed -n 's/^#define BRIXO95_VERSION "\(.*\)"$/\1/p' "$prefix/include/brixo95/version.h"): net wage 2364.63, wage tax 720.50, refused tax_class"
stamm=$prefix/share/brixo95/Stamm.dat
libdir=$(dirname "$(find "$prefix" -name libbrixo95.so.1 | head -n 1)")
[ -n "$libdir" ] || fail "no libbrixo95.so.1 under $prefix"

check() {  # check <program> <how it links: shared|static>
    local out
    out=$(LD_LIBRARY_PATH=$libdir "$1" "$stamm") || fail "$1 failed"
    [ "$out" = "$expected" ] || fail "$1 printed '$out', not '$expected'"
    if [ "$2" = shared ]; then
        readelf -d "$1" | grep -q 'NEEDED.*\[libbrixo95\.so\.1\]' || fail "$1 does not link libbrixo95.so.1"
    else
        ! readelf -d "$1" | grep -q 'libbrixo95' || fail "$1 links libbrixo95 though static"
    fi
    echo "ok: $(basename "$1") ($2): $out"
}

cmake -S "$source_dir" -B "$scratch/build" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_PREFIX_PATH="$prefix" >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log"; fail "the CMake consumer does not configure"; }
cmake --build "$scratch/build" >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log"; fail "the CMake consumer does not build"; }
check "$scratch/build/consumer" shared
check "$scratch/build/consumer_static" static

pc_dir=$(dirname "$(find "$prefix" -name brixo95.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs brixo95) || fail "pkg-config does not know brixo95"
# shellcheck disable=SC2086 # the flags are words
"$compiler" "$source_dir/main.cpp" $flags -o "$scratch/pkg_config_consumer" 2>"$scratch/pc.log" ||
    { cat "$scratch/pc.log"; fail "the pkg-config consumer does not build with: $flags"; }
check "$scratch/pkg_config_consumer" shared
echo "PASS: CMake and pkg-config consumers of $prefix"
