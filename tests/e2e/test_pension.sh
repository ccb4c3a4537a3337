# Company pension comparison end to end: the 4000 DM case, "V" with 200 DM free of social
# insurance, the savings window with "E", Direkt.dat with "S".
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/netpay_case.sh"
e2e_init "$@"

netpay_case_4000

e2e_keys V
e2e_wait_row 4 "║ Nachfolgend wird der Nettolohn bzw. │ Bruttoarbeitslohn..........    4000.00 ║"
e2e_wait_for "Versicherungsbeitrag (bis 250 DM/Monat"
e2e_type "200"; e2e_keys Enter
e2e_wait_for "0 keine Sozialversicherungspflicht"
e2e_type "0"; e2e_keys Enter
e2e_wait_for "<E> = Ersparnis anzeigen"

expected_rows=(
    "║ Bruttoarbeitslohn.......    3800.00 │ Bruttoarbeitslohn..........    4000.00 ║"
    "║ - Lohnsteuer............     663.25 │ - Lohnsteuer...............     720.50 ║"
    "║ - Solidaritätszuschlag...     49.74 │ - Solidaritätszuschlag.....      54.03 ║"
    "║ - Kirchensteuer.........      59.69 │ - Kirchensteuer............      64.84 ║"
    "║ - Krankenversicherung...     254.60 │ - Krankenversicherung......     268.00 ║"
    "║ - Rentenversicherung....     353.40 │ - Rentenversicherung.......     372.00 ║"
    "║ - Arbeitsl.versich......     123.50 │ - Arbeitslosenversicherung.     130.00 ║"
    "║ - Pflegeversicherung....      19.00 │ - Pflegeversicherung.......      20.00 ║"
    "║ - Arbeitskammer.........       5.70 │ - Arbeitskammer............       6.00 ║"
    "║                          ────────── │                             ────────── ║"
    "║   NETTOLOHN                 2271.12 │   NETTOLOHN                    2364.63 ║"
    "║ + Abzug/Zuzahlung.......       0.00 │ + Abzug/Zuzahlung..........       0.00 ║"
    "║                          ────────── │                             ────────── ║"
    "║   AUSZAHLUNG                2271.12 │   AUSZAHLUNG                   2364.63 ║"
    "║                          ========== │                             ========== ║"
)
netpay_wait_rows 4 "${expected_rows[@]}"
[ "$(e2e_colours 14 30)" = "11 1" ] || e2e_fail "the panel is not light cyan on blue: $(e2e_colours 14 30)"

e2e_keys E
e2e_wait_for "STEUERVORTEIL"
window_rows=(
    "║ - S▌ Direktversicherungsbeitrag =  200.00                            ▐ 54.03 ║"
    "║ - K▌ Lohn-/Kirchensteuer° ohne Direktversicherung....:       839.37  ▐ 64.84 ║"
    "║ - K▌ Lohn-/Kirchensteuer° mit  Direktversicherung....:  -    772.68  ▐268.00 ║"
    "║ - R▌                                                    ──────────── ▐372.00 ║"
    "║ - A▌                                  STEUERVORTEIL           66.69  ▐130.00 ║"
    "║ - P▌                                                    ============ ▐ 20.00 ║"
    "║ - A▌                                                                 ▐  6.00 ║"
    "║    ▌ Auszahlung ohne Direktversicherung..............:      2364.63  ▐────── ║"
    "║   N▌ Auszahlung  mit Direktversicherung..............:  -   2271.12  ▐364.63 ║"
    "║ + A▌ zuzüglich pauschale Lohn- u. Kirchensteuer°.....:  +     34.35  ▐  0.00 ║"
    "║    ▌                                                    ──────────── ▐────── ║"
    "║   A▌                               EFFEKTIVER AUFWAND        127.86  ▐364.63 ║"
    "║    ▌ °einschl. Solidaritätszuschlag                     ============ ▐====== ║"
)
netpay_wait_rows 6 "${window_rows[@]}"
[ "$(e2e_colours 7 8)" = "14 1" ] || e2e_fail "the window text is not yellow on blue: $(e2e_colours 7 8)"
[ "$(e2e_colours 5 6)" = "4 1" ] || e2e_fail "the window frame is not red on blue: $(e2e_colours 5 6)"

e2e_keys S
e2e_wait_for "----- Daten wurden gespeichert ----"
printf '%s\r\n' "    200.00" "    839.37" "    772.68" "     66.69" "   2364.63" "   2271.12" \
    "     34.35" "     93.51" > "$E2E_DIR/expected.dat"
cmp -s "$E2E_DIR/expected.dat" "$E2E_DIR/Direkt.dat" ||
    e2e_fail "Direkt.dat is: $(od -c "$E2E_DIR/Direkt.dat" 2>&1)"
[ "$(stat -c %s "$E2E_DIR/Direkt.dat")" = 96 ] || e2e_fail "Direkt.dat is not 96 bytes"

# Any other key closes the window over the untouched comparison; Esc goes to the form.
e2e_keys Enter
e2e_wait_row 6 "${expected_rows[2]}"
e2e_wait_for "<E> = Ersparnis anzeigen"
e2e_keys Escape
e2e_wait_row 16 "║ BRUTTOLOHN........ <    4000.00>    │                             ────────── ║"
e2e_wait_for "1 Monatstabelle     2 Tagestabelle"
e2e_keys Escape
e2e_wait_for "Bitte wählen Sie"
e2e_keys Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/exit_status")"
e2e_pass "200 DM Direktversicherung: tax advantage 66.69, effective cost 127.86, Direkt.dat written"
