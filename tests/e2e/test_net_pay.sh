# Net pay end to end: the monthly class I case of 4000 DM, its result in the right half,
# the result sheet appended to LPT1.PRN, the next case at the wage field, Esc to the menu.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/netpay_case.sh"
e2e_init "$@"

netpay_case_4000

expected_rows=(
    "║ Steuertabelle..... < 1>             │ Bruttoarbeitslohn..........    4000.00 ║"
    "║ Tabellenart....... < 1>             │ - Lohnsteuer...............     720.50 ║"
    "║ Krankenkasse...... < 1>             │ - Solidaritätszuschlag.....      54.03 ║"
    "║ Rentenversich.pfl. < 1>             │ - Kirchensteuer............      64.84 ║"
    "║ Arb.l.versich.pfl. < 1>             │ - Krankenversicherung......     268.00 ║"
    "║ Pflegeversich.pfl. < 1>             │ - Rentenversicherung.......     372.00 ║"
    "║ Kirchensteuerpfl.. < 1>             │ - Arbeitslosenversicherung.     130.00 ║"
    "║ Altersentl.betrag. < 0>             │ - Pflegeversicherung.......      20.00 ║"
    "║ Steuerklasse...... < 1>             │ - Arbeitskammer............       6.00 ║"
    "║ Kinderfreibeträge. <  0.0>          │                             ────────── ║"
    "║ Freibetrag........ <       0.00>    │   NETTOLOHN                    2364.63 ║"
    "║ Versorgungsbezüge. <       0.00>    │ + Abzug/Zuzahlung..........       0.00 ║"
    "║ BRUTTOLOHN........ <    4000.00>    │                             ────────── ║"
    "║ Steuerpflichtig... <    4000.00>    │   AUSZAHLUNG                   2364.63 ║"
    "║ Sozialvers.pfl.... <    4000.00>    │                             ========== ║"
)
netpay_wait_rows 4 "${expected_rows[@]}"
e2e_wait_row 21 "║ ESC = Hauptmenü  <D> = Drucken  <V> = Direktvers.   <──┘ Nächste Berechnung  ║"
[ "$(e2e_colours 14 72)" = "14 1" ] || e2e_fail "the result is not in yellow on blue: $(e2e_colours 14 72)"

# "D" with a heading appends the sheet to LPT1.PRN.
printf 'alt\r\n' > "$E2E_DIR/LPT1.PRN"
e2e_keys D
e2e_wait_for "Überschrift: <"
e2e_type "Muster"
e2e_keys Enter
e2e_wait_for "<V> = Direktvers."
{ printf 'alt\r\n'; netpay_sheet_4000 Muster; } > "$E2E_DIR/expected.prn"
cmp -s "$E2E_DIR/expected.prn" "$E2E_DIR/LPT1.PRN" ||
    e2e_fail "LPT1.PRN differs: $(cmp "$E2E_DIR/expected.prn" "$E2E_DIR/LPT1.PRN")"

# Enter: the next case at the wage field; Esc there leaves for the menu.
e2e_keys Enter
e2e_wait_row 21 "║ Gesamter Bruttoarbeitslohn einschl. steuerfreien Bezügen wie. z.B. Fahrgeld  ║"
e2e_keys Escape
e2e_wait_for "Bitte wählen Sie"
e2e_keys Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/exit_status")"
e2e_pass "4000 DM give NETTOLOHN 2364.63; the sheet is appended to LPT1.PRN"
