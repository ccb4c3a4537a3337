#!/usr/bin/env bash
# Programs outside the tree build against an installed library, both on the compiler's
# default C++ standard: one with CMake (find_package(Brixo95), the shared and the static
# target), one with pkg-config alone. Each computes the 4000 DM case through the typed API.
# Before them: include/brixo95/ holds exactly the public headers, each compiles on its own,
# and the shared library exports the public API (namespace brixo95) and nothing else.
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
expected="$(sed -n 's/^#define BRIXO95_VERSION "\(.*\)"$/\1/p' "$prefix/include/brixo95/version.h"): net wage 2364.63,\
 wage tax 720.50 in 1 trial, refused tax_class, income tax 2943.00, 17 inputs from pay_period_table"
stamm=$prefix/share/brixo95/Stamm.dat
library=$(find "$prefix" -name libbrixo95.so.3 | head -n 1)
[ -n "$library" ] || fail "no libbrixo95.so.3 under $prefix"
libdir=$(dirname "$library")

# The public headers, and only they: the typed API, never the law, the rounding, the form's
# record, the quick masks or the positional entry points.
public_headers=(amount_text.h brixo95.h export.h field_rules.h proof.h refusals.h results.h schema.h setting_fields.h
    settings.h settings_file.h types.h version.h)
installed=$(cd "$prefix/include/brixo95" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
[ "$installed" = "${public_headers[*]} " ] || fail "include/brixo95/ holds: $installed"
for header in "${public_headers[@]}"; do
    printf '#include <brixo95/%s>\n#include <brixo95/%s>\n' "$header" "$header" >"$scratch/alone.cpp"
    "$compiler" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" "$scratch/alone.cpp" \
        2>"$scratch/alone.log" || { cat "$scratch/alone.log"; fail "<brixo95/$header> does not compile on its own"; }
done
echo "ok: include/brixo95/ holds the public headers, each compiling on its own"

# Every defined dynamic symbol is the public API's: a function or object of namespace
# brixo95 (none of a detail namespace) or the type information of its exceptions.
symbols=$(nm -D --defined-only "$library" | awk '{ $1 = ""; $2 = ""; sub(/^ +/, ""); print }' | c++filt)
[ -n "$symbols" ] || fail "$library exports nothing"
foreign=$(grep -vE '^((typeinfo( name)?|vtable) for )?brixo95::' <<<"$symbols" || true)
[ -z "$foreign" ] || fail "$library exports more than the public API:"$'\n'"$foreign"
! grep -q 'brixo95::detail::' <<<"$symbols" || fail "$library exports brixo95::detail"
grep -qx 'brixo95::calculate_named(.*)' <<<"$symbols" || fail "$library does not export calculate_named"
grep -qx 'brixo95::explain(brixo95::Inputs const&, brixo95::Settings const&)' <<<"$symbols" ||
    fail "$library does not export explain"
echo "ok: $(wc -l <<<"$symbols") symbols exported, all of namespace brixo95"

check() {  # check <program> <how it links: shared|static>
    local out
    out=$(LD_LIBRARY_PATH=$libdir "$1" "$stamm") || fail "$1 failed"
    [ "$out" = "$expected" ] || fail "$1 printed '$out', not '$expected'"
    if [ "$2" = shared ]; then
        readelf -d "$1" | grep -q 'NEEDED.*\[libbrixo95\.so\.3\]' || fail "$1 does not link libbrixo95.so.3"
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
