# Settings screens end to end: change the rate of fund 1, save with j, find it in the
# new Stamm.dat, start the program again and see the value back on the screen.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/master_data_case.sh"
e2e_init "$@"

e2e_start
e2e_wait_for "Stammdatenerfassung"
master_data_save_fund_rate_14_5
[ "$(cat "$E2E_DIR/Stamm.dat")" = "$(master_data_expected_14_5)" ] || e2e_fail "Stamm.dat is: $(od -c "$E2E_DIR/Stamm.dat")"
leftover=$(ls -A "$E2E_DIR" | grep -v -x -e Stamm.dat -e tmux.conf -e pid -e exit_status)
[ -z "$leftover" ] || e2e_fail "files left behind: $leftover"

# "Ende", then a fresh start in the same folder reads the saved rate.
e2e_keys Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/exit_status")"
rm -f "$E2E_DIR/exit_status"
e2e_type "$(printf %q "$E2E_PROGRAM"); echo \"EXIT:\$?\" > exit_status"
e2e_keys Enter
e2e_wait_for "Stammdatenerfassung"
e2e_keys Down Enter
e2e_wait_row 11 "║                 < 1>           <AOK      >          < 14.50>                 ║"
e2e_keys Escape
e2e_wait_for "Bitte wählen Sie"
e2e_pass "a fund rate saved with j is in Stamm.dat and back after a restart"
