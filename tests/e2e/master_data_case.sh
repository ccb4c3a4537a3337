# Shared by the settings end-to-end tests (sourced after lib.sh).

# The saved settings after master_data_save_fund_rate_14_5: the shipped ones, fund 1 at 14.5.
master_data_expected_14_5() {
    printf '"AOK",14.5,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,1,0\r\n'
}

# From the main menu at its first entry: the settings screens, fund 1's rate typed as
# "14,5" (the comma becomes a point), every other field kept, saved with j; returns at
# the main menu.
master_data_save_fund_rate_14_5() {
    e2e_keys Down Enter
    e2e_wait_for "S T A M M D A T E N E R F A S S U N G"
    e2e_wait_row 11 "║                 < 1>           <AOK      >          < 13.40>                 ║"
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
}
