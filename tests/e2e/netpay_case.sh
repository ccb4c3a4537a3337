# Shared by the net pay end-to-end tests (sourced after lib.sh).

# From a fresh start: the monthly class I case of 4000 DM typed into the net pay form,
# all other fields left at their defaults; returns when the result screen takes keys.
netpay_case_4000() {
    e2e_start
    e2e_wait_for "Nettolohnberechnung"
    e2e_keys Enter
    e2e_wait_for "N E T T O L O H N B E R E C H N U N G   '95"
    for _ in $(seq 8); do e2e_keys Enter; done  # table, kind, fund, liabilities, Altersentl.
    e2e_type "1"; e2e_keys Enter                 # Steuerklasse I
    for _ in $(seq 3); do e2e_keys Enter; done
    e2e_type "4000"; e2e_keys Enter              # BRUTTOLOHN
    for _ in $(seq 3); do e2e_keys Enter; done  # both wages taken over, no deduction
    e2e_wait_for "<V> = Direktvers."
}

# Waits until the rows from the first one on show the given texts.
netpay_wait_rows() {
    local row=$1
    shift
    for text in "$@"; do
        e2e_wait_row "$row" "$text"
        row=$((row + 1))
    done
}

# The result sheet of that case on printer type 1 with the heading $1, as LPT1.PRN
# receives it.
netpay_sheet_4000() {
    local body=(
        "Steuertabelle    : Monat '95            Bruttoarbeitslohn..........    4000.00"
        "Tabellenart      : allgemeine           - Lohnsteuer...............     720.50"
        "Krankenkasse     : AOK                  - Solidaritätszuschlag.....      54.03"
        "Rentenversich.   : ja                   - Kirchensteuer............      64.84"
        "Arbl.versicherung: ja                   - Krankenversicherung......     268.00"
        "Pflegeversich.   : ja                   - Rentenversicherung.......     372.00"
        "Kirchensteuer    : ja                   - Arbeitslosenversicherung.     130.00"
        "                                        - Pflegeversicherung.......      20.00"
        "Steuerklasse     : 1                    - Arbeitskammer............       6.00"
        "Kinderfreibeträge: 0                                                ──────────"
        "Steuerfreibetrag : 0                      NETTOLOHN                    2364.63"
        "                                        + Abzug/Zuzahlung..........       0.00"
        "Steuerpflichtig  :    4000.00                                       ──────────"
        "Sozialver.pfl.   :    4000.00             AUSZAHLUNG                   2364.63"
        "                                                                    =========="
    )
    printf '\033@\r\n\r\n\r\n\033-1\r\n%s\r\n\033-0\r\n' "$1"
    printf '%s\r\n' "${body[@]}" | iconv -f UTF-8 -t CP437
    printf '\r\n\r\n'
}
