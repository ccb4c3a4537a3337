# PDF printouts end to end: `brixo95 --pdf` prints the 4000 DM result sheet with "D" and a
# short table; each printout lands beside LPT1.PRN as a PDF of its own, and LPT1.PRN holds
# exactly the bytes a run without --pdf writes. Then `brixo95 pdf` converts the whole
# print file, and refuses an empty one.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/netpay_case.sh"
e2e_init "$@"
e2e_need_tools pdfinfo pdffonts pdftotext

# Waits until a file is there.
wait_file() {
    local i
    for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
        [ -s "$1" ] && return 0
        sleep 0.05
    done
    e2e_fail "no file $1"
}

# The text of a PDF with every run of blanks made one.
pdf_words() { pdftotext -layout "$1" - | tr -s ' '; }

E2E_ARGS=--pdf netpay_case_4000
e2e_keys D
e2e_wait_for "Überschrift: <"
e2e_type "Muster"
e2e_keys Enter
e2e_wait_for "<V> = Direktvers."
sheet_pdf="$E2E_DIR/Ausdruck-Nettolohn-0001.pdf"
wait_file "$sheet_pdf"
netpay_sheet_4000 Muster > "$E2E_DIR/expected.prn"
cmp -s "$E2E_DIR/expected.prn" "$E2E_DIR/LPT1.PRN" ||
    e2e_fail "LPT1.PRN differs from a run without --pdf: $(cmp "$E2E_DIR/expected.prn" "$E2E_DIR/LPT1.PRN")"
pdfinfo "$sheet_pdf" | grep -q '^Pages: *1$' || e2e_fail "the sheet is not one page: $(pdfinfo "$sheet_pdf")"
pdfinfo "$sheet_pdf" | grep -q '(A4)' || e2e_fail "the sheet is not A4"
pdffonts "$sheet_pdf" | grep 'DejaVuSansMono' | grep -q 'yes yes yes' || e2e_fail "the font is not embedded"
for line in "Muster" "NETTOLOHN 2364.63" "Steuertabelle : Monat '95 Bruttoarbeitslohn.......... 4000.00" \
    "Kinderfreibeträge: 0 ──────────"; do
    pdf_words "$sheet_pdf" | grep -qF -- "$line" || e2e_fail "the sheet's PDF lacks \"$line\""
done

# A table printout gets the next number.
e2e_keys Escape
e2e_wait_for "Bitte wählen Sie"
e2e_print_table 1 4000 4020
e2e_wait_for "Bitte wählen Sie"
table_pdf="$E2E_DIR/Ausdruck-Tabelle-0002.pdf"
wait_file "$table_pdf"
pdf_words "$table_pdf" | grep -qF "4023.15 I,IV" || e2e_fail "the table's PDF lacks its last row"
pdf_words "$sheet_pdf" | grep -qF "4023.15" && e2e_fail "the sheet's PDF holds the table"

e2e_keys Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status $(cat "$E2E_DIR/exit_status")"

# The command: LPT1.PRN of the current folder to LPT1.pdf, both printouts, two pages.
out=$(cd "$E2E_DIR" && "$E2E_PROGRAM" pdf 2>&1) || e2e_fail "brixo95 pdf failed: $out"
[ "$out" = "LPT1.pdf: 2 pages A4" ] || e2e_fail "brixo95 pdf said: $out"
pdfinfo "$E2E_DIR/LPT1.pdf" | grep -q '^Pages: *2$' || e2e_fail "LPT1.pdf is not two pages"
# Forms of 20 lines: the sheet (23 lines) and the table (38 lines) take two pages each.
"$E2E_PROGRAM" pdf "$E2E_DIR/LPT1.PRN" -o "$E2E_DIR/kurz.pdf" --form-lines 20 >/dev/null ||
    e2e_fail "brixo95 pdf -o --form-lines failed"
pdfinfo "$E2E_DIR/kurz.pdf" | grep -q "^Pages: *4$" || e2e_fail "20-line forms do not give four pages"

# An empty print file: a message, status 1, no PDF.
: > "$E2E_DIR/leer.prn"
err=$("$E2E_PROGRAM" pdf "$E2E_DIR/leer.prn" 2>&1)
status=$?
[ "$status" = 1 ] || e2e_fail "an empty file gives status $status"
[[ $err == *"holds nothing that would have been printed"* ]] || e2e_fail "an empty file says: $err"
[ -e "$E2E_DIR/leer.pdf" ] && e2e_fail "an empty file gave a PDF"
# Unknown sequences are counted on standard error.
printf 'A\033Gb\001\r\n' > "$E2E_DIR/fremd.prn"
err=$("$E2E_PROGRAM" pdf "$E2E_DIR/fremd.prn" 2>&1 >/dev/null)
[ "$err" = "brixo95: pdf: skipped 1 unknown escape sequences, 1 stray control bytes, 0 characters past the right edge" ] ||
    e2e_fail "a foreign file says: $err"
e2e_pass "--pdf gives a PDF per printout beside an unchanged LPT1.PRN; brixo95 pdf converts it"
