#!/usr/bin/env bash
# Differential check, outside CI: the figures of two builds compared byte for byte.
# Every face that computes (calc in both directions, every table, income-tax, a sheet's
# print file and the screens' result as calc gives it) over a fixed set of cases, run with
# the program built from the commit before a change (OLD) and after it (NEW).
#
#   scripts/differential-law.sh OLD/brixo95 NEW/brixo95
#
# Exit status 0 when every output is the same, 1 otherwise.
set -u
old=$(realpath "$1") new=$(realpath "$2")
data="$(cd "$(dirname "$0")/../data" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data/Stamm.dat" "$work/"
cd "$work" || exit 2

# Cases: every class, period and table kind, wages from 0 to past the ceilings, both
# directions, child allowances, allowances, age relief and pension payments.
{
    echo "tax_class,table_kind,pay_period_table,period_count,child_allowances,tax_free_allowance,age_relief,pension_payments,church_taxable,gross_wage,direction"
    for class in 0 1 2 3 4 5 6; do
        for kind in 1 2 3 4; do
            for period in 1 2 3 4; do
                for wage in 0 150 900 1500 1700 4000 9000 12000 48000 250000; do
                    echo "$class,$kind,$period,3,1.5,100,$((wage % 2)),$((wage / 10)),$((class % 2)),$wage,0"
                    echo "$class,$kind,$period,1,0,0,0,0,1,$wage,1"
                done
            done
        done
    done
} >cases.csv

run() {  # run PROGRAM NAME ARGS...: standard output and error and the status, in NAME.PROGRAM
    local program=$1 name=$2
    shift 2
    "$program" "$@" >"$name.out" 2>"$name.err"
    echo "status $?" >>"$name.err"
    # What a command wrote to a file is compared too.
    if [ -f written.prn ]; then mv written.prn "$name.prn"; fi
}

differ=0
check() {  # check NAME ARGS...
    local name=$1
    shift
    run "$old" "$name.old" "$@"
    run "$new" "$name.new" "$@"
    for k in out err prn; do
        [ -f "$name.old.$k" ] || [ -f "$name.new.$k" ] || continue
        if ! cmp -s "$name.old.$k" "$name.new.$k"; then
            echo "DIFFERS: $* (standard $k)"
            differ=1
        fi
    done
}

check calc calc cases.csv --euro
check calc_jsonl calc cases.csv --format jsonl
for n in 1 2 3 4 5 6 7 8; do check "table$n" table "$n" 0 12000; done
check table9 table 9 0 300000
check table10 table 10 0 600000
check table_top table 1 8990000 9000000
check income_tax income-tax 0 5616 5670 8153 8154 50000 120041 120042 1000000 -5
check income_tax_splitting income-tax --splitting 11286 16000 20000 100000
check sheets sheets cases.csv --prn written.prn
echo "compared $(ls ./*.old.out | wc -l) outputs of $(($(wc -l <cases.csv) - 1)) cases and the tables"
[ "$differ" = 0 ] && echo "same bytes"
exit "$differ"
