# The proof on paper: `sheets --explain` prints after each case's sheet its
# Berechnungsnachweis pages through the virtual printer; pdftotext reads them back with
# every step's value, in order, and "Seite k von n" counted per case.
set -euo pipefail
program=$1 data=$2
command -v pdftotext > /dev/null || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'tax_class,gross_wage,heading\n1,4000,Muster\n6,9000,Zweiter Fall\n' > "$dir/staff.csv"
"$program" sheets --stamm "$data/Stamm.dat" --explain -o "$dir/sheets.pdf" "$dir/staff.csv" > /dev/null 2>&1
pdftotext -layout "$dir/sheets.pdf" "$dir/sheets.txt"
# Without --explain the same sheets and nothing else.
"$program" sheets --stamm "$data/Stamm.dat" -o "$dir/plain.pdf" "$dir/staff.csv" > /dev/null 2>&1
pdftotext -layout "$dir/plain.pdf" "$dir/plain.txt"
grep -q Berechnungsnachweis "$dir/plain.txt" && fail "a plain sheet carries a proof"

python3 - "$program" "$data" "$dir" <<'PY'
import json, re, subprocess, sys
program, data, folder = sys.argv[1:]
pages = open(folder + "/sheets.txt", encoding="utf-8").read().split("\f")
cases = [("tax_class=1", "gross_wage=4000"), ("tax_class=6", "gross_wage=9000")]
# Each case: its sheet page, then its proof pages "Seite 1 von n" to "Seite n von n".
at = 0
for case in cases:
    assert "NETTOLOHN" in pages[at], pages[at][:200]
    at += 1
    first = re.search(r"Berechnungsnachweis +Seite 1 von (\d+)", pages[at])
    assert first, pages[at][:200]
    n = int(first.group(1))
    proof_pages = pages[at:at + n]
    for k, page in enumerate(proof_pages):
        assert re.search(rf"Berechnungsnachweis +Seite {k + 1} von {n}\n", page), page[:100]
    at += n
    text = "\n".join(proof_pages)
    proof = json.loads(subprocess.run([program, "explain", "--stamm", data + "/Stamm.dat", "--format", "json",
                                       *case], capture_output=True, text=True, check=True).stdout)
    pos = 0
    printable = lambda t: t.replace("×", "x").replace("−", "-").replace("→", "->").replace("§", "Par.")
    for step in proof["steps"]:
        label_at = text.find(printable(step["label"]), pos)
        assert label_at >= 0, step["label"]
        value = re.compile(r" " + re.escape(step["shown"]) + r"( DM)?\n")
        found = value.search(text, label_at)
        assert found, (step["label"], step["shown"])
        pos = found.end()
assert at == len([p for p in pages if p.strip()]), "pages after the last proof"
PY
echo ok
