#!/usr/bin/env bash
# cmake --install into a scratch prefix: the files land where they belong, the installed
# program starts and finds its shipped files, the man page opens, the installed Python
# module imports. Then, in tmux, the installed program in a folder without Stamm.dat
# still ends with "Es fehlen Dateien !".
#   test_installed.sh <build dir> <source dir> <the Python module is built: 0|1>
source "$(dirname "$0")/../e2e/lib.sh"
build=$1 source_dir=$2 with_python=$3
prefix=$(mktemp -d "${TMPDIR:-/tmp}/brixo_install.XXXXXX")
work=$(mktemp -d "${TMPDIR:-/tmp}/brixo_install_work.XXXXXX")
trap 'rm -rf "$prefix" "$work"; e2e_cleanup' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null || e2e_fail "cmake --install failed"
for file in bin/brixo95 share/brixo95/Stamm.dat share/brixo95/BEDIENUNG.DOC \
        share/man/man1/brixo95.1.gz share/bash-completion/completions/brixo95 \
        share/doc/brixo95/copyright share/doc/brixo95/changelog.gz \
        include/brixo95/brixo95.h include/brixo95/types.h include/brixo95/version.h etc/brixo95/Stamm.dat lib/systemd/system/brixo95.service; do
    [ -f "$prefix/$file" ] || e2e_fail "not installed: $file"
done
# The old include path is gone: every header sits flat in include/brixo95/.
[ ! -e "$prefix/include/brixo95/payroll" ] || e2e_fail "include/brixo95/payroll/ is still installed"
cmp -s "$prefix/share/brixo95/Stamm.dat" "$source_dir/data/Stamm.dat" || e2e_fail "Stamm.dat differs"
cmp -s "$prefix/share/brixo95/BEDIENUNG.DOC" "$source_dir/data/BEDIENUNG.DOC" || e2e_fail "BEDIENUNG.DOC differs"
# Built with the page's WebAssembly core: the page without a server, with the shipped settings.
if [ -f "$build/web/index.html" ]; then
    for file in index.html app.js core.js schema.js style.css brixo95.js brixo95-wasm.js settings.js proof.js; do
        cmp -s "$prefix/share/brixo95/web/$file" "$build/web/$file" || e2e_fail "share/brixo95/web/$file not installed"
    done
    grep -q "^var Brixo95Settings = \[34,65,79,75,34," "$prefix/share/brixo95/web/settings.js" ||
        e2e_fail "the installed page lacks the shipped settings"
fi
for file in libbrixo95.a libbrixo95.so libbrixo95.so.3 brixo95.pc Brixo95Config.cmake \
        Brixo95ConfigVersion.cmake Brixo95Targets.cmake; do
    [ -n "$(find "$prefix/lib" -name "$file")" ] || e2e_fail "not installed: $file"
done
# The unit runs the program and the settings of this prefix.
grep -qx "ExecStart=$prefix/bin/brixo95 serve --stamm $prefix/etc/brixo95/Stamm.dat" \
    "$prefix/lib/systemd/system/brixo95.service" || e2e_fail "the unit's ExecStart"
# An administrator's settings survive a second install.
echo mine >"$prefix/etc/brixo95/Stamm.dat"
cmake --install "$build" --prefix "$prefix" >/dev/null || e2e_fail "the second cmake --install failed"
[ "$(cat "$prefix/etc/brixo95/Stamm.dat")" = mine ] || e2e_fail "cmake --install replaced etc/brixo95/Stamm.dat"
[ ! -e "$prefix/bin/brixo95-build-tree" ] || e2e_fail "the build tree's marker was installed"

version=$("$prefix/bin/brixo95" --version) || e2e_fail "the installed brixo95 --version failed"
[[ $version =~ ^brixo95\ [0-9]+\.[0-9]+\.[0-9]+\ .*BRIXO\ 95\ /\ V\.\ 3\.6 ]] ||
    e2e_fail "unexpected version line: $version"

# --init copies the installed files into the working folder and keeps one already there.
(cd "$work" && "$prefix/bin/brixo95" --init >/dev/null) || e2e_fail "--init failed"
cmp -s "$work/Stamm.dat" "$source_dir/data/Stamm.dat" || e2e_fail "--init did not copy Stamm.dat"
cmp -s "$work/BEDIENUNG.DOC" "$source_dir/data/BEDIENUNG.DOC" || e2e_fail "--init did not copy BEDIENUNG.DOC"
echo mine >"$work/Stamm.dat"
(cd "$work" && "$prefix/bin/brixo95" --init >/dev/null)
[ "$(cat "$work/Stamm.dat")" = mine ] || e2e_fail "--init overwrote a Stamm.dat"
# A FIFO in Stamm.dat's place: the folder cannot be used, status 2, nothing copied.
fifo_work=$work/fifo
mkdir "$fifo_work" && mkfifo "$fifo_work/Stamm.dat"
status=0
message=$(cd "$fifo_work" && "$prefix/bin/brixo95" --init 2>&1) || status=$?
[ "$status" = 2 ] || e2e_fail "--init beside a FIFO gave status $status: $message"
[[ $message == "brixo95: Stamm.dat in $fifo_work is a FIFO, not a file: this folder cannot be used"* ]] ||
    e2e_fail "--init beside a FIFO said: $message"
[ ! -e "$fifo_work/BEDIENUNG.DOC" ] || e2e_fail "--init beside a FIFO copied BEDIENUNG.DOC"
# The program in its build tree takes the source tree's data/.
build_work=$work/from_build
mkdir "$build_work"
(cd "$build_work" && "$build/brixo95" --init >/dev/null) || e2e_fail "--init from the build tree failed"
cmp -s "$build_work/Stamm.dat" "$source_dir/data/Stamm.dat" || e2e_fail "--init from the build tree: Stamm.dat"

page=$(MANWIDTH=80 man -P cat -l "$prefix/share/man/man1/brixo95.1.gz" 2>&1) || e2e_fail "man -l failed: $page"
for text in NAME SYNOPSIS "EXIT STATUS" EXAMPLES "OUTPUT COLUMNS" found_gross trials error \
        libbrixo95.so.3 "pkg-config --cflags --libs brixo95" "Python module" --init --version --pdf "brixo95 calc" \
        "brixo95 table" "brixo95 income-tax" "brixo95 pdf" Stamm.dat Direkt.dat LPT1.PRN BEDIENUNG.DOC; do
    grep -qF -- "$text" <<<"$page" || e2e_fail "the man page lacks: $text"
done
# Every command and option the program's help lists is in the man page too.
help_section() { awk -v s="$1" '$0 == s { in_s = 1; next } in_s && /^[^ ]/ { in_s = 0 } in_s && /^  [^ ]/ { print $1 }'; }
for command in "" $("$prefix/bin/brixo95" --help | help_section "Subcommands:"); do
    [ -z "$command" ] || grep -qE -- "(^| )$command( |$)" <<<"$page" || e2e_fail "the man page lacks the command $command"
    # shellcheck disable=SC2086 # no command: the program's own options
    for option in $("$prefix/bin/brixo95" $command --help | help_section "Options:" | tr ',' ' '); do
        grep -qE -- "(^|[^-a-z])$option([^-a-z]|$)" <<<"$page" || e2e_fail "the man page lacks ${command:-brixo95}'s option $option"
    done
done

if [ "$with_python" = 1 ]; then
    # A prefix of one's own gets the package in site-packages, where its Python looks.
    module=$(find "$prefix/lib" -path '*/site-packages/brixo95/__init__.py')
    [ -n "$module" ] || e2e_fail "the Python package is not installed in site-packages"
    net=$(PYTHONPATH=$(dirname "$(dirname "$module")") PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import sys, brixo95
settings = brixo95.read_settings(sys.argv[1])
assert brixo95.result_sheet(settings, tax_class=1, gross_wage=4000).startswith(b"%PDF-")
print(brixo95.calculate(settings, tax_class=1, gross_wage=4000)["net_wage"])
' "$prefix/share/brixo95/Stamm.dat") || e2e_fail "the installed Python module failed"
    [ "$net" = 2364.63 ] || e2e_fail "the installed Python module gives $net"
fi

e2e_init "$prefix/bin/brixo95" "$source_dir/data"
e2e_start --no-stamm
status=$(e2e_wait_exit)
[ "$status" = 1 ] || e2e_fail "the start without Stamm.dat gave the exit status $status"
e2e_wait_for "Es fehlen Dateien !"
[ ! -e "$E2E_DIR/Stamm.dat" ] || e2e_fail "the installed Stamm.dat was taken without --init"
e2e_pass "installed files, --version, --init, man page; without Stamm.dat still Es fehlen Dateien !"
