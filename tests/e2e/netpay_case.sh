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
