# Settings screens end to end: change the rate of fund 1, save with j, find it in the
# new Stamm.dat, start the program again and see the value back on the screen.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start
e2e_wait_for "Stammdatenerfassung"
e2e_keys Down Enter
e2e_wait_for "S T A M M D A T E N E R F A S S U N G"
e2e_wait_row 11 "║                 < 1>           <AOK      >          < 13.40>                 ║"

# Fund 1: name untouched, rate 14,5 (the comma becomes a point).
e2e_keys Enter
e2e_type "14,5"
e2e_keys Enter
e2e_wait_row 11 "║                 < 1>           <AOK      >          < 14.50>                 ║"
for _ in $(seq 8); do e2e_keys Enter; done
e2e_wait_for "<w> = weiter       oder      <k> = Korrektur"
e2e_keys w
e2e_wait_for "Prozentsatz der Pflegeversicherung"
for _ in $(seq 6); do e2e_keys Enter; done
e2e_wait_for "<w> = weiter"
e2e_keys w
e2e_wait_for "Druckeranwahl"
e2e_keys Enter Enter
e2e_wait_for "<w> = weiter"
e2e_keys w
e2e_wait_for "Stammdaten speichern ?"
e2e_keys j
e2e_wait_for "Bitte wählen Sie"

expected=$(printf '"AOK",14.5,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,1,0\r\n')
[ "$(cat "$E2E_DIR/Stamm.dat")" = "$expected" ] || e2e_fail "Stamm.dat is: $(od -c "$E2E_DIR/Stamm.dat")"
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
