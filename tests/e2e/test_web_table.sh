# The printed tables of brixo95 serve against the screens' own: a wage tax table of several
# pages and an income tax table printed from the screens and converted by `brixo95 pdf`,
# and the same tables asked of /api/v1/table as PDF, give the same pages and text.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/web_server.sh"
e2e_init "$@"
e2e_need_tools pdfinfo pdftotext curl

tables=("1 1000 1200" "9 5000 9000")
e2e_start
e2e_wait_for "Bitte wählen Sie"
for k in "${!tables[@]}"; do
    read -r number from to <<<"${tables[$k]}"
    e2e_print_table "$number" "$from" "$to"
    e2e_wait_for "Bitte wählen Sie"  # printing has ended
    (cd "$E2E_DIR" && "$E2E_PROGRAM" pdf LPT1.PRN -o "screens-$k.pdf" >/dev/null && rm LPT1.PRN) ||
        e2e_fail "brixo95 pdf failed"
done

web_server_start

pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
for k in "${!tables[@]}"; do
    read -r number from to <<<"${tables[$k]}"
    status=$(curl -s -o "$web/table-$k.pdf" -w '%{http_code} %{content_type}' \
        "${url}api/v1/table?table=$number&from=$from&to=$to&format=pdf")
    [ "$status" = "200 application/pdf" ] || e2e_fail "table $number answered $status"
    [ "$(pages "$web/table-$k.pdf")" = "$(pages "$E2E_DIR/screens-$k.pdf")" ] ||
        e2e_fail "table $number: other page counts"
    diff <(pdftotext -layout "$E2E_DIR/screens-$k.pdf" -) <(pdftotext -layout "$web/table-$k.pdf" -) >"$web/diff" ||
        e2e_fail "table $number: other text: $(cat "$web/diff")"
done
[ "$(pages "$web/table-0.pdf")" -ge 4 ] || e2e_fail "the wage tax table should fill several pages"

# Past 2,000 pages the table is refused before anything is made.
status=$(curl -s -o "$web/refused" -w '%{http_code}' "${url}api/v1/table?table=9&from=0&to=9000000&format=pdf")
[ "$status" = 413 ] && grep -q '"field":"to"' "$web/refused" || e2e_fail "a 2,000-page table answered $status"
e2e_pass "the printed tables of the API are the screens' printouts"
