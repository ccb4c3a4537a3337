#!/usr/bin/env bash
# cpack -G DEB: the four packages Debian's way (program, shared library, development
# files, Python module), each accepted by lintian without an error or a warning, with its
# copyright, changelog and complete Depends. Unpacked into a scratch root: the library
# has its SONAME, programs build against it with CMake and with pkg-config, and the man
# page's examples run with the packaged program.
#   test_deb.sh <build dir> <C++ compiler> <the Python module is built: 0|1>
set -euo pipefail
build=$1 compiler=$2 with_python=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brixo_deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack failed"; }
packages=(brixo95 libbrixo95-3 libbrixo95-dev)
[ "$with_python" = 1 ] && packages+=(python3-brixo95)
version=$("$build/brixo95" --version | cut -d' ' -f2)

for package in "${packages[@]}"; do
    deb=$scratch/package/${package}_${version}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch/package")"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package: version is not $version"
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "BRIXO 95 maintainers <maintainers@brixo95.example>" ] ||
        fail "$package: maintainer $(dpkg-deb -f "$deb" Maintainer)"
    dpkg-deb -x "$deb" "$scratch/root"
    for file in copyright changelog.gz; do
        [ -f "$scratch/root/usr/share/doc/$package/$file" ] || fail "$package lacks /usr/share/doc/$package/$file"
    done
    echo "ok: $package $version, Depends: $(dpkg-deb -f "$deb" Depends)"
done
# Errors and warnings only; the informational tags are no faults.
findings=$(lintian "$scratch"/package/*.deb 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || fail "lintian:"$'\n'"$findings"
echo "ok: lintian reports no error and no warning on ${packages[*]}"

depends() { dpkg-deb -f "$scratch/package/${1}_${version}_$(dpkg --print-architecture).deb" Depends; }
has_depend() { grep -qE "(^|, )$2( |,|$)" <<<"$(depends "$1")" || fail "$1 does not depend on $2"; }
has_depend brixo95 fonts-dejavu-core
has_depend brixo95 libncursesw6
# fontconfig and libdeflate through the PDF plugin, which the program's package ships.
has_depend brixo95 libfontconfig1
has_depend brixo95 libdeflate0
has_depend brixo95 libstdc\\+\\+6
has_depend libbrixo95-3 libstdc\\+\\+6
has_depend libbrixo95-dev "libbrixo95-3 \\(= $version\\)"
if [ "$with_python" = 1 ]; then
    python=$(/usr/bin/python3 -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')
    has_depend python3-brixo95 "python3 \(>= $python~\)"
    ls "$scratch"/root/usr/lib/python3/dist-packages/brixo95/_core.*.so >/dev/null ||
        fail "the Python module is not in /usr/lib/python3/dist-packages"
    net=$(PYTHONPATH=$scratch/root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import sys, brixo95
print(brixo95.calculate(brixo95.read_settings(sys.argv[1]), tax_class=1, gross_wage=4000)["net_wage"])
' "$scratch/root/usr/share/brixo95/Stamm.dat") || fail "the packaged Python module failed"
    [ "$net" = 2364.63 ] || fail "the packaged Python module gives $net"
fi

root=$scratch/root
for file in usr/bin/brixo95 usr/share/brixo95/Stamm.dat usr/share/brixo95/BEDIENUNG.DOC \
        usr/share/man/man1/brixo95.1.gz usr/share/bash-completion/completions/brixo95 \
        usr/lib/systemd/system/brixo95.service etc/brixo95/Stamm.dat \
        usr/include/brixo95/brixo95.h usr/include/brixo95/version.h usr/lib/brixo95/plugins/pdf.so; do
    [ -f "$root/$file" ] || fail "not in the packages: $file"
done
unit=$root/usr/lib/systemd/system/brixo95.service
grep -qx 'ExecStart=/usr/bin/brixo95 serve --stamm /etc/brixo95/Stamm.dat' "$unit" || fail "the unit's ExecStart"
grep -qx 'DynamicUser=yes' "$unit" || fail "the unit does not run as a dynamic user"

library=$(find "$root/usr/lib" -name 'libbrixo95.so.3.*' -type f)
[ -n "$library" ] || fail "no libbrixo95.so.3.* in libbrixo95-3"
soname=$(readelf -d "$library" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = libbrixo95.so.3 ] || fail "the SONAME is '$soname'"
# Hidden visibility: the library exports its API, not every helper it is made of (the
# consumer test below checks that each symbol is the public API's).
exported=$(nm -D --defined-only "$library" | grep -c ' T ' || true)
total=$(nm -C "$(dirname "$library")/libbrixo95.a" 2>/dev/null | grep -c ' T ' || true)
[ "$exported" -gt 0 ] && [ "$exported" -lt "$total" ] || fail "$exported of $total functions exported"
echo "ok: SONAME $soname, $exported functions exported"

bash "$here/test_consumer.sh" "$compiler" "$root/usr"

# The man page's examples, in a home folder of their own, with the packaged program. The
# screens' printouts are in LPT1.PRN of the working folder the examples start.
mkdir -p "$scratch/home/lohn95"
printf 'BRIXO 95\r\n' >"$scratch/home/lohn95/LPT1.PRN"
MANWIDTH=80 man -P cat -l "$root/usr/share/man/man1/brixo95.1.gz" >"$scratch/man.txt" 2>"$scratch/man.err"
[ ! -s "$scratch/man.err" ] || fail "man warns: $(cat "$scratch/man.err")"
python3 "$here/run_man_examples.py" "$scratch/man.txt" "$root/usr/bin" "$scratch/home"
echo "PASS: the packages"
