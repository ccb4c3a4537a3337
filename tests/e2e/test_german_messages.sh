# The command line under a German locale: its own messages from the German catalogue, the
# refusals in the refusal table's German words, the figures exactly as under "C" (the
# program takes only LC_MESSAGES and LC_CTYPE from the environment, never LC_NUMERIC).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
cd "$E2E_DIR" || e2e_fail "no working folder"
cp "$E2E_DATA/Stamm.dat" .
[ -n "$LOCPATH" ] && [ -d "$LOCPATH/de_DE.UTF-8" ] || { echo "SKIP: no de_DE.UTF-8 locale (LOCPATH)"; exit 77; }

printf 'Name;Steuerklasse;Bruttolohn\r\nM\xfcller;1;4.000,00\r\nX;9;4000\r\n' >Personal.csv
LANG=de_DE.UTF-8 "$E2E_PROGRAM" calc --excel Personal.csv >de.csv 2>de.err
LC_ALL=C "$E2E_PROGRAM" calc --excel Personal.csv >c.csv 2>c.err
cmp -s de.csv c.csv || e2e_fail "the figures differ under the German locale: $(diff de.csv c.csv)"
grep -q "2364,63" de.csv || e2e_fail "no net wage: $(cat de.csv)"
expected='brixo95: Eingaben ohne Spalte nehmen die Startwerte der Maske: direction 0, pay_period_table 1, period_count 0, table_kind 1, fund_choice 1, pension_insured 1, unemployment_insured 1, care_insured 1, church_taxable 1, age_relief 0, child_allowances 0, tax_free_allowance 0, pension_payments 0, taxable_wage = gross_wage, insurable_wage = taxable_wage, deduction_or_addition 0
brixo95: 1 Zeile abgelehnt (die Kopfzeile ist Zeile 1): Zeile 3: Steuerklasse "9": Zulässig sind nur 0 bis 6'
[ "$(cat de.err)" = "$expected" ] || e2e_fail "German messages: $(cat de.err)"
grep -q "1 row refused (the header is row 1): row 3: tax_class: \"9\" is not accepted (0 to 6)" c.err ||
    e2e_fail "English messages under C: $(cat c.err)"

# LC_MESSAGES alone chooses the language; a German LC_NUMERIC changes no number.
out=$(printf 'tax_class,gros_wage\n' | LC_MESSAGES=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 "$E2E_PROGRAM" calc 2>&1)
[ "$out" = 'brixo95: die Spalte "gros_wage" ist keine Eingabe, sieht aber aus wie gross_wage: war gross_wage gemeint? (--pass gros_wage gibt sie unverändert weiter)' ] ||
    e2e_fail "look-alike in German: $out"
out=$(LANG=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8 "$E2E_PROGRAM" income-tax 80.000 50000.5 2>&1)
[ "$out" = 'income,tax,solidarity_surcharge,rate,error
80.000,,,,"income: ""80.000"" is ambiguous: write 80000 or 80.0"
50000.50,11084.00,831.30,23.83,' ] || e2e_fail "income-tax under a German locale: $out"
out=$(LANG=de_DE.UTF-8 "$E2E_PROGRAM" table 1 5.000 6000 2>&1)
[ "$out" = 'brixo95: FROM: "5.000" ist mehrdeutig: 5000 oder 5,0 schreiben' ] || e2e_fail "table in German: $out"
out=$(LANG=de_DE.UTF-8 "$E2E_PROGRAM" calc nix.csv 2>&1)
[ "$out" = 'brixo95: die Eingabe nix.csv lässt sich nicht öffnen' ] || e2e_fail "file error in German: $out"
out=$(LANG=de_DE.UTF-8 "$E2E_PROGRAM" explain tax_class=9 gross_wage=4000 2>&1)
[ "$out" = 'brixo95: Steuerklasse "9": Zulässig sind nur 0 bis 6' ] || e2e_fail "explain's refusal in German: $out"
out=$(LANG=de_DE.UTF-8 "$E2E_PROGRAM" explain tax_class 2>&1)
[ "$out" = 'brixo95: "tax_class" ist nicht NAME=WERT' ] || e2e_fail "explain's message in German: $out"
# The parser's own messages: German under German, its library's words under C.
out=$(LANG=de_DE.UTF-8 "$E2E_PROGRAM" calc --format xx 2>&1)
[ "$out" = 'brixo95: --format: xx ist keines von {csv,jsonl,xlsx}
brixo95: brixo95 --help zeigt die Befehle und Optionen' ] || e2e_fail "parser error in German: $out"
out=$(LANG=de_DE.UTF-8 "$E2E_PROGRAM" table 1 2 2>&1)
[ "$out" = 'brixo95: TO ist nötig
brixo95: brixo95 --help zeigt die Befehle und Optionen' ] || e2e_fail "missing argument in German: $out"
out=$(LC_ALL=C "$E2E_PROGRAM" calc a b 2>&1)
[ "$out" = 'brixo95: The following argument was not expected: b
brixo95: brixo95 --help shows the commands and options' ] || e2e_fail "parser error under C: $out"
e2e_pass "German messages under a German locale, the same figures"
