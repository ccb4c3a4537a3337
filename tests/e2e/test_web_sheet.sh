# The result sheet of brixo95 serve against the screens' own: the 4000 DM case printed with
# "D" and a heading on the screens, converted by `brixo95 pdf`, and the same case and
# heading posted to /api/v1/sheet give PDFs of the same pages and the same text.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/web_server.sh"
source "$(dirname "$0")/netpay_case.sh"
e2e_init "$@"
e2e_need_tools pdfinfo pdftotext curl

netpay_case_4000
e2e_keys D
e2e_wait_for "Überschrift: <"
e2e_type "Lohn Dezember"
e2e_keys Enter
e2e_wait_for "<V> = Direktvers."
(cd "$E2E_DIR" && "$E2E_PROGRAM" pdf LPT1.PRN -o screens.pdf >/dev/null) || e2e_fail "brixo95 pdf failed"

web_server_start
status=$(curl -s -o "$web/sheet.pdf" -w '%{http_code} %{content_type}' -H 'Content-Type: application/json' \
    -d '{"tax_class":"1","gross_wage":"4000","heading":"Lohn Dezember"}' "${url}api/v1/sheet")
[ "$status" = "200 application/pdf" ] || e2e_fail "the sheet answered $status"

pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
[ "$(pages "$web/sheet.pdf")" = "$(pages "$E2E_DIR/screens.pdf")" ] || e2e_fail "other page counts"
diff <(pdftotext -layout "$E2E_DIR/screens.pdf" -) <(pdftotext -layout "$web/sheet.pdf" -) >"$web/diff" ||
    e2e_fail "other text: $(cat "$web/diff")"
pdftotext -layout "$web/sheet.pdf" - | grep -q "Lohn Dezember" || e2e_fail "no heading on the sheet"
e2e_pass "the sheet of the API is the screens' printout"
