# Signals end to end: SIGINT, SIGTERM and SIGHUP sent to the program in the main menu, in
# a field of the net pay form, in a field of the settings screens with a changed value,
# and while a long table prints. Each time the program ends with 128 + the signal, the
# terminal is the shell's again, Stamm.dat is the file copied in and nothing else is left
# in the folder but a printout of whole lines.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

in_main_menu() { :; }

in_net_pay_field() {
    e2e_keys Enter
    e2e_wait_for "N E T T O L O H N B E R E C H N U N G   '95"
    e2e_keys Enter Enter  # Steuertabelle, Tabellenart
    e2e_type "3"          # Krankenkasse, not confirmed
    e2e_wait_for "Krankenkasse...... <3 >"
}

in_settings_field() {
    e2e_keys Down
    e2e_wait_colours 8 30 "15 4"
    e2e_keys Enter
    e2e_wait_row 11 "║                 < 1>           <AOK      >          < 13.40>                 ║"
    e2e_keys Enter        # fund 1 keeps its name
    e2e_type "14,5"       # its new rate, not confirmed
    e2e_wait_for "<14.5  >"
}

# Table 1 over the whole range: it prints for minutes, so it is still printing when the
# signal comes; a few rows are in LPT1.PRN by then.
while_printing() {
    local i
    e2e_print_table 1 0 9000000
    e2e_wait_for "F3 ==> S T O P"
    for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
        [ "$(stat -c %s "$E2E_DIR/LPT1.PRN" 2>/dev/null || echo 0)" -gt 20000 ] && return 0
        sleep 0.05
    done
    e2e_fail "LPT1.PRN did not grow while the table printed"
}

# The printout stops between two rows: it ends with a line end, after the empty line of a
# row or after the heading of a new page.
check_printout() {
    local last
    [ -f "$E2E_DIR/LPT1.PRN" ] || e2e_fail "nothing was printed"
    [ "$(tail -c 2 "$E2E_DIR/LPT1.PRN" | od -An -tx1 | tr -d ' \n')" = 0d0a ] ||
        e2e_fail "LPT1.PRN ends inside a line: $(tail -c 120 "$E2E_DIR/LPT1.PRN" | od -c | tail -4)"
    last=$(tail -n 2 "$E2E_DIR/LPT1.PRN" | iconv -f CP437 -t UTF-8 | tr -d '\r' | tr '\n' '|')
    case "$last" in
        "             VI "*"||") ;;
        *"|└─────────┴────┴──────────╨────┴──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘|") ;;
        *) e2e_fail "LPT1.PRN ends inside a row: $last" ;;
    esac
}

run_case() {
    local situation=$1 signal=$2 number=$3 status leftover
    e2e_new_server
    rm -rf "${E2E_DIR:?}"/* "$E2E_DIR"/.[!.]* 2>/dev/null
    e2e_start
    e2e_wait_for "Bitte wählen Sie"
    "$situation"
    kill "-$signal" "$(e2e_pid)"
    status=$(e2e_wait_exit)
    [ "$status" = $((128 + number)) ] || e2e_fail "SIG$signal $situation: exit status $status, not $((128 + number))"
    e2e_terminal_sane
    e2e_prompt_works
    cmp -s "$E2E_DATA/Stamm.dat" "$E2E_DIR/Stamm.dat" || e2e_fail "SIG$signal $situation: Stamm.dat changed"
    leftover=$(ls -A "$E2E_DIR" | grep -v -x -e Stamm.dat -e tmux.conf -e pid -e exit_status -e LPT1.PRN)
    [ -z "$leftover" ] || e2e_fail "SIG$signal $situation: files left behind: $leftover"
    if [ "$situation" = while_printing ]; then check_printout; fi
    echo "ok: SIG$signal $situation"
}

for situation in in_main_menu in_net_pay_field in_settings_field while_printing; do
    for signal in INT:2 TERM:15 HUP:1; do
        run_case "$situation" "${signal%:*}" "${signal#*:}"
    done
done
e2e_pass "SIGINT, SIGTERM and SIGHUP end the program cleanly in the menu, in fields and while printing"
