# Under LANG=de_DE.UTF-8 (decimal comma) the screens show the figures of C.UTF-8, a save
# of the settings writes the same bytes, and calc prints the same rows.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LANG=de_DE.UTF-8
[ "$(LC_ALL=$LANG locale decimal_point 2>/dev/null)" = "," ] || {
    echo "SKIP: no $LANG locale (LOCPATH=${LOCPATH:-})"
    exit 77
}

netpay_rows=(
    8 "║ Arb.l.versich.pfl. < 1>             │ - Krankenversicherung......     268.00 ║"
    12 "║ Steuerklasse...... < 1>             │ - Arbeitskammer............       6.00 ║"
    14 "║ Freibetrag........ <       0.00>    │   NETTOLOHN                    2364.63 ║"
)
source "$(dirname "$0")/netpay_case.sh"
source "$(dirname "$0")/master_data_case.sh"
netpay_case_4000
for ((i = 0; i < ${#netpay_rows[@]}; i += 2)); do e2e_wait_row "${netpay_rows[i]}" "${netpay_rows[i + 1]}"; done

# The settings: fund 1 at 14,5, all else kept, saved with j: the bytes C.UTF-8 saves.
e2e_keys Escape
e2e_wait_for "Bitte wählen Sie"
master_data_save_fund_rate_14_5
master_data_expected_14_5 >"$E2E_DIR/expected"
cmp -s "$E2E_DIR/expected" "$E2E_DIR/Stamm.dat" || e2e_fail "Stamm.dat is: $(od -c "$E2E_DIR/Stamm.dat")"
e2e_keys Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/exit_status")"

# calc on the saved settings, under both locales.
input=$'tax_class,gross_wage,child_allowances\n1,4000,0\n3,5123.45,1.5\n'
german=$(cd "$E2E_DIR" && LC_ALL=$LANG "$E2E_PROGRAM" calc <<<"$input") || e2e_fail "calc failed under $LANG"
plain=$(cd "$E2E_DIR" && LC_ALL=C.UTF-8 "$E2E_PROGRAM" calc <<<"$input") || e2e_fail "calc failed under C.UTF-8"
[ "$german" = "$plain" ] || e2e_fail "calc under $LANG: $german"
grep -q ',290.00,' <<<"$german" || e2e_fail "calc does not take the saved rate: $german"
e2e_pass "under $LANG the figures, the saved Stamm.dat and calc are those of C.UTF-8"
