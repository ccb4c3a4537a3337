# Table printing end to end: the general monthly wage tax table from 4000 to 4020 DM
# printed from the main menu; LPT1.PRN holds the control strings, the heading and six
# rows, every figure worked out here from the 1995 wage tax rules.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The rows of a general monthly table (pay period month, no allowances, no age relief)
# from a first bracket bound up to the first bound at or above the to amount: five lines
# each, in UTF-8 without line ends.
wage_tax_rows() {
    awk -v bound="$1" -v to="$2" '
        function floor(x) { return x == int(x) || x >= 0 ? int(x) : int(x) - 1 }
        function min(a, b) { return a < b ? a : b }
        function tariff(income, tc,    x, s, y, p, tax) {
            if (tc == 0) return 0
            x = (tc == 3 || tc == 5 || tc == 6) ? income / 2 : income
            s = (tc == 5 || tc == 6) ? x : 54 * floor(x / 54)
            tax = 0
            if (x < 5617) tax = 0
            if (5616 < x && x < 8154) tax = floor(0.19 * s) - 1067
            if (8153 < x && x < 120042) {
                y = (s - 8100) / 10000
                p = floor(151.94 * y * 1000) / 1000
                tax = floor((p + 1900) * y + 472)
            }
            if (x >= 120042) tax = floor(0.53 * s) - 22842
            if (tc == 3 || tc == 5 || tc == 6) tax = 2 * tax
            return tax < 0 ? 0 : tax
        }
        function yearly(wage, cls, children,    w, q, n, sa, v, r, g, x, y, h, k, c, z, t, z54, t53, d, m) {
            w = 12 * ((0.01 + wage) - 0)
            q = (w - 55.99) / 54
            q = floor(100000 * q) / 100000
            w = (q == floor(q)) ? 55.99 + 54 * q : 55.99 + 54 * (floor(q) + 1)
            n = cls == 6 ? 0 : 2000
            sa = cls == 3 ? 216 : (cls >= 5 ? 0 : 108)
            v = 0
            if (cls <= 4) {
                r = (cls == 3 ? 12000 : 6000) - 0.16 * w
                if (r < 0) r = 0
                g = 0.18 * w
                x = g - r
                if (x < 0) x = 0
                y = x - (cls == 3 ? 5220 : 2610)
                if (y < 0) y = 0
                v = min(r, g) + min(cls == 3 ? 5220 : 2610, x) + min(y / 2, cls == 3 ? 2610 : 1305)
                v = 54 * floor(v / 54)
            }
            h = cls == 2 ? 5616 : 0
            k = cls == 4 ? 2052 * children : (cls >= 5 ? 0 : 4104 * children)
            c = cls == 6 ? 2 : 0
            z = w - n - sa - v - h - k - c
            if (z < 0) z = 0
            t = tariff(z, cls)
            if (cls >= 5) {
                z54 = 54 * floor(z / 54)
                t53 = 0
                if (z54 > 60048) { t53 = floor(0.53 * (z54 - 60048)); z54 = 60048 }
                d = tariff(2.5 * z54, cls) - tariff(1.5 * z54, cls)
                m = floor(0.19 * z54)
                t = t53 + (d > m ? d : m)
            }
            return t
        }
        # The tax of the month with the low-tax relief (without age allowances the
        # second yearly tax is the first one).
        function monthly(wage, cls, children,    t0, lower, upper, r, c) {
            t0 = yearly(wage, cls, children)
            if (cls < 5) {
                lower = cls == 3 ? 2270 : 1135
                upper = cls == 3 ? 3784 : 1892
                if (t0 < upper) {
                    r = 2.5 * (t0 - lower)
                    if (r < 0) r = 0
                    c = t0 > r ? r : t0
                    if (t0 > c) t0 = c
                }
            }
            return floor(100 * (t0 / 12)) / 100
        }
        function children_amounts(wage, cls,    out, i) {
            out = ""
            for (i = 1; i <= 6; i++) out = out sprintf(i == 1 ? "%10.2f" : " %10.2f", monthly(wage, cls, 0.5 * i))
            return out
        }
        BEGIN {
            for (;;) {
                printf "%10.2f I,IV %10.2f    I %s\n", bound, monthly(bound, 1, 0), children_amounts(bound, 1)
                printf "            III %10.2f   II %s\n", monthly(bound, 3, 0), children_amounts(bound, 2)
                printf "              V %10.2f  III %s\n", monthly(bound, 5, 0), children_amounts(bound, 3)
                printf "             VI %10.2f   IV %s\n", monthly(bound, 6, 0), children_amounts(bound, 4)
                printf "\n"
                if (to <= bound) break
                bound = bound + 4.5
            }
        }'
}

e2e_start
e2e_wait_for "Bitte wählen Sie"
e2e_print_table 1 4000 4020
e2e_wait_for "Bitte wählen Sie"  # printing has ended

# 4000 DM lie in the bracket up to 4000.65 (4.65 + 4.5 n); the table ends with the first
# bound at or above 4020, 4023.15.
heading=(
    "┌─────────┬────┬──────────╥────┬─────────────────────────────────────────────────────────────────┐"
    "│ bis DM  │ St.│  Lohn-   ║ St.│                   Zahl  der  Kinderfreibeträge                  │"
    "│  Monat  │ Kl.│  Steuer  ║ Kl.│   0,5    │    1     │   1,5    │     2    │   2,5    │    3     │   allgemeine Tabelle   Monat   '95"
    "└─────────┴────┴──────────╨────┴──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘"
)
{
    printf '\033@\r\n\033\017\r\n\r\n'  # Epson: reset, condensed, no pitch
    { printf '%s\n' "${heading[@]}"; wage_tax_rows 4000.65 4020; } | sed 's/$/\r/' | iconv -f UTF-8 -t CP437
    printf '\r\n'  # the dot-matrix page eject is empty
} > "$E2E_DIR/expected.prn"
[ -f "$E2E_DIR/LPT1.PRN" ] || e2e_fail "nothing was printed to LPT1.PRN"
cmp -s "$E2E_DIR/expected.prn" "$E2E_DIR/LPT1.PRN" ||
    e2e_fail "LPT1.PRN differs: $(diff <(iconv -f CP437 -t UTF-8 "$E2E_DIR/expected.prn" | cat -A) \
        <(iconv -f CP437 -t UTF-8 "$E2E_DIR/LPT1.PRN" | cat -A))"

# The 1995 figures of 4000 DM a month (the same yearly bracket as 4000.65) in the first
# row: line, first column, text.
cells=(
    "8 1    4000.65" "8 17     720.50" "8 33     671.00" "8 44     622.50"
    "9 17     436.16" "9 44     495.25" "10 17    1168.16" "11 17    1243.16" "11 44     671.00"
)
for cell in "${cells[@]}"; do
    read -r line col _ <<<"$cell"
    text=${cell#* * }
    got=$(sed -n "${line}p" "$E2E_DIR/LPT1.PRN" | cut -c "$col-$((col + ${#text} - 1))")
    [ "$got" = "$text" ] || e2e_fail "line $line, column $col of LPT1.PRN is \"$got\", not \"$text\""
done
e2e_pass "table 1 from 4000 to 4020: six rows in LPT1.PRN, byte for byte"
