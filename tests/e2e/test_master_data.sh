# Settings screens end to end: change the rate of fund 1, save with j, find it in the
# new Stamm.dat, start the program again and see the value back on the screen.
# Usage: bash test_master_data.sh <brixo95> <data dir>
set -u
program=$(realpath "$1")
data=$(realpath "$2")

work=$(mktemp -d)
session="brixo_md_$$"
cleanup() {
    tmux kill-session -t "$session" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cp "$data/Stamm.dat" "$data/BEDIENUNG.DOC" "$work/"

fail() {
    echo "FAIL: $*"
    tmux capture-pane -p -t "$session" 2>/dev/null
    exit 1
}

start() {
    tmux new-session -d -s "$session" -x 80 -y 25 -c "$work" "$program" || fail "tmux did not start"
}

# Waits until the screen shows a text (a fixed string), at most 10 seconds.
wait_for() {
    for _ in $(seq 100); do
        tmux capture-pane -p -t "$session" 2>/dev/null | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "screen never showed: $1"
}

keys() { tmux send-keys -t "$session" "$@"; sleep 0.1; }

start
wait_for "Stammdatenerfassung"
keys Down Enter
wait_for "S T A M M D A T E N E R F A S S U N G"
wait_for "< 1>           <AOK      >          < 13.40>"

# Fund 1: name untouched, rate 14,5 (the comma becomes a point).
keys Enter
keys 1 4 , 5 Enter
wait_for "< 1>           <AOK      >          < 14.50>"
for _ in $(seq 8); do keys Enter; done
wait_for "<w> = weiter"
keys w
wait_for "Prozentsatz der Pflegeversicherung"
for _ in $(seq 6); do keys Enter; done
keys w
wait_for "Druckeranwahl"
keys Enter Enter
keys w
wait_for "Stammdaten speichern ?"
keys j
wait_for "Bitte wählen Sie"

expected=$(printf '"AOK",14.5,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n9,7,.15,1000,20,1,0\r\n')
[ "$(cat "$work/Stamm.dat")" = "$expected" ] || fail "Stamm.dat is: $(od -c "$work/Stamm.dat")"
ls "$work" | grep -v -e '^Stamm.dat$' -e '^BEDIENUNG.DOC$' -e '^LPT1.PRN$' && fail "a temporary file was left behind"

# "Ende", then a fresh start reads the saved rate.
keys Up Enter
for _ in $(seq 50); do
    tmux has-session -t "$session" 2>/dev/null || break
    sleep 0.1
done
tmux has-session -t "$session" 2>/dev/null && fail "the program did not end"

start
wait_for "Stammdatenerfassung"
keys Down Enter
wait_for "< 1>           <AOK      >          < 14.50>"
keys Escape
wait_for "Bitte wählen Sie"
echo "PASS: master data saved and read back"
