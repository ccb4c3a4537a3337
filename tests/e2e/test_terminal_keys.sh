# The keyboard of today's terminals end to end: the keypad in application mode types its
# digits and Enter, Alt with a letter and Ctrl-S leave the user where he is (the screen
# keeps answering), and a terminal that cannot position the cursor is refused.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start
e2e_wait_for "Bitte wählen Sie"
e2e_keys KPEnter
e2e_wait_for "N E T T O L O H N B E R E C H N U N G   '95"
e2e_keys C-s M-x M-a C-q
e2e_keys KP1
e2e_wait_for "Steuertabelle..... <1 >"
e2e_keys KPEnter                           # the table is taken: the cursor goes on
e2e_wait_for "Tabellenart....... < 1>"
for _ in $(seq 7); do e2e_keys Enter; done  # to Steuerklasse
e2e_keys KP3
e2e_wait_for "Steuerklasse...... <3 >"
e2e_keys KPEnter Enter Enter Enter          # Kinderfreibeträge, Freibetrag, Versorgungsbezüge
e2e_keys KP1 KP2 KP3 KP4 KP. KP5 KP6
e2e_wait_for "BRUTTOLOHN........ <1234.56"
e2e_keys Escape
e2e_wait_for "Bitte wählen Sie"
e2e_keys Up Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "\"Ende\" ended with status $status"

# TERM=dumb: the terminal cannot place the cursor, status 1, the shell usable after it.
rm -f "$E2E_DIR/exit_status"
e2e_type "TERM=dumb $(printf %q "$E2E_PROGRAM"); echo \"EXIT:\$?\" > $(printf %q "$E2E_DIR")/exit_status"
e2e_keys Enter
status=$(e2e_wait_exit)
[ "$status" = 1 ] || e2e_fail "TERM=dumb ended with status $status"
e2e_wait_for 'brixo95: Der Terminaltyp "dumb" kann den Cursor nicht positionieren.'
e2e_prompt_works
e2e_pass "keypad digits and Enter typed, Alt and Ctrl-S ignored, TERM=dumb refused"
