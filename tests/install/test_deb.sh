#!/usr/bin/env bash
# cpack -G DEB: the package names the libraries the program links (ncursesw, the C++
# runtime, cairo when it links cairo), and unpacked into a scratch root it holds the
# program, which runs, and its files.
#   test_deb.sh <build dir> <the built brixo95> <the Python module is built: 0|1>
set -euo pipefail
build=$1 program=$2 with_python=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brixo_deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(find "$scratch/package" -maxdepth 1 -name 'brixo95_*.deb')
[ -n "$deb" ] || fail "no .deb in $scratch/package"
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
expected=(libncursesw6 libstdc++6 libc6)
ldd "$program" | grep -q libcairo && expected+=(libcairo2)
for package in "${expected[@]}"; do
    grep -qE "(^|, )${package//+/\\+}( |,|$)" <<<"$depends" || fail "Depends lacks $package"
done

dpkg -x "$deb" "$scratch/root"
for file in usr/bin/brixo95 usr/share/brixo95/Stamm.dat usr/share/brixo95/BEDIENUNG.DOC \
        usr/share/man/man1/brixo95.1 usr/include/brixo95/payroll/payroll.h; do
    [ -f "$scratch/root/$file" ] || fail "not in the package: $file"
done
if [ "$with_python" = 1 ]; then
    ls "$scratch"/root/usr/lib/python3/dist-packages/brixo95/_core.*.so >/dev/null ||
        fail "the Python module is not in /usr/lib/python3/dist-packages"
fi
version=$("$scratch/root/usr/bin/brixo95" --version) || fail "the packaged brixo95 --version failed"
[[ $version =~ ^brixo95\ [0-9]+\.[0-9]+\.[0-9]+\  ]] || fail "unexpected version line: $version"
[ "$(dpkg-deb -f "$deb" Version)" = "$(cut -d' ' -f2 <<<"$version")" ] || fail "package and program versions differ"
echo "PASS: $version"
