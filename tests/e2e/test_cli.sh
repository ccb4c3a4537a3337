# The command line end to end: the real brixo95 with arguments, its exit statuses, its
# messages on standard error, the settings of the working folder, and progress shown only
# when standard error is a terminal.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
cd "$E2E_DIR" || e2e_fail "no working folder"
prog=$E2E_PROGRAM

# Runs the program; its exit status in $status, standard output in out, standard error in err.
run() { "$prog" "$@" >out 2>err; status=$?; }
# Standard error without the line naming the inputs that had no column.
errors() { grep -v "^brixo95: inputs without a column take" err; }
expect_status() { [ "$status" = "$1" ] || e2e_fail "exit status $status, not $1, for: $2 ($(cat err))"; }

run --version
expect_status 0 "--version"
grep -qx 'brixo95 [0-9.]* (BRIXO 95 / V\. 3\.6)' out || e2e_fail "version line: $(cat out)"

# Without Stamm.dat in the folder nothing is computed.
printf 'tax_class,gross_wage\n1,4000\n' >cases.csv
run calc cases.csv
expect_status 2 "calc without settings"
grep -q '^brixo95: no settings: Stamm.dat is not in the current folder' err || e2e_fail "message: $(cat err)"
[ ! -s out ] || e2e_fail "output without settings: $(cat out)"

# With the folder's Stamm.dat, from a file and from standard input.
cp "$E2E_DATA/Stamm.dat" .
run calc cases.csv
expect_status 0 "calc cases.csv"
grep -q '^1,4000,720.50,54.03,64.84,268.00,372.00,130.00,20.00,6.00,2364.63,2364.63,$' out ||
    e2e_fail "the 4000 DM case: $(cat out)"
# A good run says only which inputs had no column.
grep -q "^brixo95: inputs without a column take the form's start values: direction 0, pay_period_table 1," err ||
    e2e_fail "the defaulted inputs: $(cat err)"
[ "$(wc -l <err)" = 1 ] || e2e_fail "standard error of a good run: $(cat err)"
printf 'tax_class,gross_wage\n1,4000\n8,4000\n' | "$prog" calc - >out 2>err
status=$?
expect_status 1 "calc with a refused row"
grep -q 'tax_class: ""8"" is not accepted' out || e2e_fail "refused row: $(cat out)"

run table 9 0 5616
expect_status 0 "table"
[ "$(cat out)" = "$(printf 'from,to,tax\n5616,5669,0')" ] || e2e_fail "table 9: $(cat out)"
run income-tax 50000
grep -q '^50000.00,11084.00,831.30,23.83,$' out || e2e_fail "income-tax: $(cat out)"

# Output that cannot be written is status 2 with one line saying so, for every command.
for args in "calc cases.csv" "table 9 0 5616" "income-tax 50000" "--version"; do
    # shellcheck disable=SC2086
    "$prog" $args >/dev/full 2>err
    status=$?
    expect_status 2 "$args >/dev/full"
    [ "$(errors | wc -l)" = 1 ] && grep -q 'written' err || e2e_fail "$args >/dev/full said: $(cat err)"
done

# A long run shows its progress on a terminal, and only there.
{ echo tax_class,gross_wage; yes 1,4000 | head -n 140000; } >big.csv
run calc big.csv
expect_status 0 "long calc"
[ -z "$(errors)" ] || e2e_fail "progress without a terminal: $(cat err)"
[ "$(wc -l <out)" = 140001 ] || e2e_fail "rows of the long run: $(wc -l <out)"
printf 'set -g status off\n' >"$E2E_DIR/tmux.conf"
e2e_tmux new-session -d -x 80 -y 25 -s main \
    "cd $(printf %q "$E2E_DIR") && $(printf %q "$prog") calc big.csv >tty.csv; echo \$? >tty_status; sleep 60" ||
    e2e_fail "tmux did not start"
for _ in $(seq 100); do [ -s tty_status ] && break; sleep 0.1; done
[ "$(cat tty_status 2>/dev/null)" = 0 ] || e2e_fail "exit status on a terminal: $(cat tty_status 2>/dev/null)"
e2e_wait_for "brixo95 calc: 140000 rows"
cmp -s out tty.csv || e2e_fail "the output differs when standard error is a terminal"

e2e_pass "exit statuses, messages, the folder's settings, progress only on a terminal"
