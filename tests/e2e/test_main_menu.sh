# Main menu end to end: every row of the menu screen with today's date, its colours, the
# bar over both ends of the list, the instructions viewer and back, "Ende" with the
# terminal given back, and a start without Stamm.dat.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

blanks() { e2e_repeat " " "$1"; }
# A text padded with blanks to a width.
pad() { printf '%s%s' "$1" "$(blanks $(($2 - ${#1})))"; }
# A row of the frame: left corner, 78 times the fill, right corner.
frame_row() { printf '%s%s%s' "$1" "$(e2e_repeat "$2" 78)" "$3"; }
# A row of the inner box: its left and right edge and what lies between (23 columns).
box_row() { printf '║%s%s%s%s%s║' "$(blanks 26)" "$1" "$2" "$3" "$(blanks 27)"; }

items=("Nettolohnberechnung" "Stammdatenerfassung" "Einkommensteuer" "Tabellen drucken"
       "Netto ──> Brutto" "Bedienungshinweise" "Ende")
item_row() { echo $((6 + 2 * $1)); }  # item index 0-6 -> screen row

# The 25 rows of the menu screen for the date text.
menu_rows() {
    local date=$1 i
    frame_row ╔ ═ ╗; echo
    echo "║$(blanks 24)BRIXO 95 / V. 3.6$(blanks 26)$date ║"
    echo "║$(blanks 29)gültig ab 01.01.95$(blanks 31)║"
    frame_row ╠ ═ ╣; echo
    box_row ┌ "$(e2e_repeat ─ 23)" ┐; echo
    for i in 0 1 2 3 4 5 6; do
        box_row │ "  $(pad "${items[$i]}" 21)" │; echo
        if [ $i -lt 6 ]; then box_row │ "$(e2e_repeat ─ 23)" │; echo; fi
    done
    box_row └ "$(e2e_repeat ─ 23)" ┘; echo
    frame_row ╠ ═ ╣; echo
    echo "║ Bitte wählen Sie  ↑↓$(blanks 57)║"
    frame_row ╚ ═ ╝; echo
    for i in 1 2 3; do blanks 80; echo; done
}

# Waits until the whole screen is the menu, dated today (either side of a midnight during
# the test).
check_menu_screen() {
    local got i
    for ((i = 0; i < E2E_TIMEOUT * 10; i++)); do
        got=$(e2e_screen)
        [ "$got" = "$(menu_rows "$today")" ] || [ "$got" = "$(menu_rows "$(date +%d.%m.%Y)")" ] && return 0
        sleep 0.05
    done
    e2e_fail "the menu screen differs: $(diff <(menu_rows "$today") <(echo "$got"))"
}

expect_colours() {
    local row=$1 col=$2 want=$3 what=$4 got
    got=$(e2e_colours "$row" "$col")
    [ "$got" = "$want" ] || e2e_fail "$what (row $row, column $col) is in \"$got\", not \"$want\""
}

# The colours at column 30 of the seven item rows, one after the other.
item_colours() {
    local i
    for i in 0 1 2 3 4 5 6; do printf '%s;' "$(e2e_colours "$(item_row "$i")" 30)"; done
}

# The bar (white on red) covers exactly the highlight text of item k; every other item is
# white on blue. Waits until the three items of a move are redrawn.
check_bar() {
    local k=$1 i want="" row len tries
    for i in 0 1 2 3 4 5 6; do
        if [ "$i" = "$k" ]; then want+="15 4;"; else want+="15 1;"; fi
    done
    for ((tries = 0; tries < E2E_TIMEOUT * 10; tries++)); do
        [ "$(item_colours)" = "$want" ] && break
        sleep 0.05
    done
    [ "$(item_colours)" = "$want" ] || e2e_fail "the items are in \"$(item_colours)\", not \"$want\""
    row=$(item_row "$k")
    len=$((${#items[$k]} + 2))
    expect_colours "$row" $((29 + len)) "15 4" "the end of the bar on ${items[$k]}"
    expect_colours "$row" 29 "15 1" "the box before the bar"
    expect_colours "$row" $((30 + len)) "15 1" "the box after the bar"
}

# ---- The menu screen -------------------------------------------------------------------

cp "$E2E_DATA/BEDIENUNG.DOC" "$E2E_DIR/"
today=$(date +%d.%m.%Y)
e2e_start
e2e_wait_for "Bitte wählen Sie"
check_menu_screen
check_bar 0

# Shipped settings: monitor type 0 on a colour terminal gives the colour scheme.
expect_colours 1 1 "15 1" "the frame"
expect_colours 22 80 "15 1" "the frame"
expect_colours 2 26 "14 1" "the version line"
expect_colours 2 42 "14 1" "the version line"
expect_colours 2 43 "15 1" "the blank after the version line"
expect_colours 3 31 "14 1" "the validity line"
expect_colours 3 48 "14 1" "the validity line"
expect_colours 2 69 "15 1" "the date"
expect_colours 2 78 "15 1" "the date"
expect_colours 21 3 "10 1" "the selection hint"
expect_colours 21 22 "10 1" "the selection hint"
expect_colours 21 23 "15 1" "the hint row after the hint"

# Up on item 1 wraps to "Ende", Down on "Ende" back to item 1; the texts stay.
e2e_keys Up
check_bar 6
check_menu_screen
e2e_keys Down
check_bar 0
check_menu_screen

# ---- Bedienungshinweise: BEDIENUNG.DOC in the viewer, Esc back to the menu ------------

e2e_keys Down Down Down Down Down
check_bar 5
e2e_keys Enter
# Code page 437 shows the codes 24 and 25 as arrows; iconv keeps them as control codes.
mapfile -t doc < <(iconv -f CP437 -t UTF-8 "$E2E_DATA/BEDIENUNG.DOC" | tr -d '\r' | sed $'s/\x18/↑/g; s/\x19/↓/g')
for ((r = 1; r <= 24; r++)); do
    e2e_wait_row "$r" "$(pad "${doc[$((r - 1))]:0:80}" 80)"
done
e2e_row 25 | grep -qF "BEDIENUNG.DOC" || e2e_fail "the viewer's status row does not name BEDIENUNG.DOC"
e2e_keys Escape
e2e_wait_for "Bitte wählen Sie"
check_bar 0  # the menu top puts the bar back on item 1
check_menu_screen

# ---- Ende ------------------------------------------------------------------------------

e2e_keys Up
check_bar 6
e2e_keys Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "Ende gave the exit status $status"
[ -z "$(e2e_screen | grep -v '^e2e\$ *$' | tr -d ' \n')" ] || e2e_fail "Ende did not clear the screen"
e2e_terminal_sane
e2e_prompt_works

# ---- Without Stamm.dat: "Es fehlen Dateien !" on a cleared screen, then the end --------

e2e_new_server
rm "$E2E_DIR/Stamm.dat"
e2e_start --no-stamm
status=$(e2e_wait_exit)
[ "$status" = 1 ] || e2e_fail "the start without Stamm.dat gave the exit status $status"
e2e_wait_row 10 "$(blanks 9)$(pad "Es fehlen Dateien !" 71)"
[ -z "$(e2e_screen | sed 10d | grep -v '^e2e\$ *$' | tr -d ' \n')" ] ||
    e2e_fail "the screen shows more than the message"
[ ! -e "$E2E_DIR/Stamm.dat" ] || e2e_fail "a Stamm.dat was made"
e2e_terminal_sane
e2e_prompt_works
e2e_pass "menu rows, date, colours, bar wrap, viewer, Ende and the missing Stamm.dat"
