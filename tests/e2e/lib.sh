# Helpers for the end-to-end tests: the real brixo95 in a private tmux server, in a pane of
# exactly 80 x 25, started from an interactive shell in a fresh working folder.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$@"              # <path to brixo95> <data dir>; makes the working folder
#   e2e_need_tools curl        # fails unless every tool named is installed
#   e2e_start                  # copies Stamm.dat, starts the program (--no-stamm: copies nothing)
#                              #   with the words of $E2E_ARGS as its arguments
#   e2e_wait_for "Ende"        # waits until the screen shows a text
#   e2e_keys Down Enter        # tmux key names; e2e_type sends literal text
#   e2e_row 6                  # one screen row, trailing blanks kept
#   e2e_colours 6 30           # PC colours "fg bg" of one cell
#   e2e_wait_exit              # waits for the end and prints the exit status
#   e2e_prompt_works           # the shell in the pane answers again
#   e2e_pass "what was shown"
#
# Every test has its own tmux socket, so tests run in parallel.

set -u
export LANG=C.UTF-8
unset LC_ALL TMUX

E2E_PROGRAM=""
E2E_DATA=""
E2E_DIR=""
E2E_SOCKET=""
E2E_TIMEOUT=${E2E_TIMEOUT:-10}  # seconds for each wait

e2e_init() {
    [ $# -ge 2 ] || { echo "usage: $0 <path to brixo95> <data dir>"; exit 2; }
    command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }
    E2E_PROGRAM=$(realpath "$1")
    E2E_DATA=$(realpath "$2")
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/brixo_e2e.XXXXXX")
    E2E_SOCKET="brixo_e2e_$$_$RANDOM"
    trap e2e_cleanup EXIT
}

e2e_cleanup() {
    tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"  # tmux leaves its socket file
    [ -n "$E2E_DIR" ] && rm -rf "$E2E_DIR"
}

e2e_tmux() { tmux -L "$E2E_SOCKET" -f "$E2E_DIR/tmux.conf" "$@"; }

e2e_fail() {
    echo "FAIL: $*"
    echo "--- screen:"
    e2e_screen 2>/dev/null
    echo "---"
    exit 1
}

e2e_pass() { echo "PASS: $*"; exit 0; }

e2e_need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
    done
}

# Starts the shell pane and, from it, the program in the working folder. The exit status
# lands in $E2E_DIR/exit_status, the program's process id in $E2E_DIR/pid.
e2e_start() {
    if [ "${1:-}" != "--no-stamm" ]; then cp "$E2E_DATA/Stamm.dat" "$E2E_DIR/"; fi
    local term=tmux-256color
    infocmp "$term" >/dev/null 2>&1 || term=screen-256color
    cat >"$E2E_DIR/tmux.conf" <<EOF
set -g default-terminal "$term"
set -g status off
set -g escape-time 0
EOF
    e2e_tmux new-session -d -x 80 -y 25 -s main \
        "env PS1='e2e\$ ' HISTFILE=/dev/null bash --norc --noprofile -i" ||
        e2e_fail "tmux did not start"
    e2e_wait_for 'e2e$'
    local dir prog
    dir=$(printf %q "$E2E_DIR")
    prog=$(printf %q "$E2E_PROGRAM")
    local arg
    for arg in ${E2E_ARGS:-}; do prog+=" $(printf %q "$arg")"; done
    rm -f "$E2E_DIR/exit_status" "$E2E_DIR/pid"
    e2e_type "cd $dir && sh -c 'echo \$\$ > pid; exec $prog'; echo \"EXIT:\$?\" > $dir/exit_status"
    e2e_keys Enter
}

e2e_keys() { e2e_tmux send-keys -t main "$@"; }
e2e_type() { e2e_tmux send-keys -t main -l -- "$1"; }

# The 25 rows as text (trailing blanks kept), and with the colour escapes.
e2e_screen() { e2e_tmux capture-pane -p -N -t main; }
e2e_screen_escapes() { e2e_tmux capture-pane -p -N -e -t main; }
e2e_row() { e2e_screen | sed -n "${1}p"; }

# Waits until the screen shows the text (a fixed string) somewhere.
e2e_wait_for() {
    local text=$1 i
    for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
        e2e_screen 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.05
    done
    e2e_fail "the screen never showed: $text"
}

# Waits until the screen no longer shows the text.
e2e_wait_gone() {
    local text=$1 i
    for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
        e2e_screen 2>/dev/null | grep -qF -- "$text" || return 0
        sleep 0.05
    done
    e2e_fail "the screen still shows: $text"
}

# Waits until a row is exactly the text.
e2e_wait_row() {
    local row=$1 text=$2 i
    for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
        [ "$(e2e_row "$row")" = "$text" ] && return 0
        sleep 0.05
    done
    e2e_fail "row $row is \"$(e2e_row "$row")\", not \"$text\""
}

# The PC colours "fg bg" (0-15) of the cell at row, column, read from the escapes tmux
# reports; "d" is the terminal's default. Bold on a dark foreground counts as bright, as a
# terminal of 8 colours shows it.
e2e_colours() {
    e2e_screen_escapes | LC_ALL=C awk -v row="$1" -v col="$2" '
        BEGIN {
            for (i = 128; i < 192; i++) cont[sprintf("%c", i)] = 1
            split("0 4 2 6 1 5 3 7", pc, " ")  # curses colour i -> PC colour pc[i + 1]
            fg = "d"; bg = "d"; bold = 0
        }
        function colour(n) { return n < 8 ? pc[n + 1] : (n < 16 ? pc[n - 7] + 8 : n) }
        function sgr(params,    p, n, i, v) {
            n = split(params, p, ";")
            if (n == 0) { fg = "d"; bg = "d"; bold = 0; return }
            for (i = 1; i <= n; i++) {
                v = p[i] + 0
                if (p[i] == "" || v == 0) { fg = "d"; bg = "d"; bold = 0 }
                else if (v == 1) bold = 1
                else if (v == 22) bold = 0
                else if (v >= 30 && v <= 37) fg = pc[v - 29]
                else if (v == 39) fg = "d"
                else if (v >= 40 && v <= 47) bg = pc[v - 39]
                else if (v == 49) bg = "d"
                else if (v >= 90 && v <= 97) fg = pc[v - 89] + 8
                else if (v >= 100 && v <= 107) bg = pc[v - 99] + 8
                else if ((v == 38 || v == 48) && p[i + 1] == "5") {
                    if (v == 38) fg = colour(p[i + 2] + 0); else bg = colour(p[i + 2] + 0)
                    i += 2
                }
            }
        }
        {
            c = 0
            line = $0
            len = length(line)
            for (i = 1; i <= len; i++) {
                ch = substr(line, i, 1)
                if (ch == "\033") {
                    j = i + 2
                    while (j <= len && substr(line, j, 1) !~ /[@-~]/) j++
                    if (substr(line, j, 1) == "m") sgr(substr(line, i + 2, j - i - 2))
                    i = j
                    continue
                }
                if (ch in cont) continue
                c++
                if (NR == row && c == col) {
                    f = fg
                    if (bold && f != "d" && f < 8) f += 8
                    print f, bg
                    exit
                }
            }
        }'
}

# Waits for the program to end and prints its exit status.
e2e_wait_exit() {
    local i
    for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
        if [ -s "$E2E_DIR/exit_status" ]; then
            sed -n 's/^EXIT://p' "$E2E_DIR/exit_status"
            return 0
        fi
        sleep 0.05
    done
    e2e_fail "the program did not end"
}

e2e_pid() { cat "$E2E_DIR/pid"; }

# The shell in the pane takes a command and shows its output: the terminal was given back
# in a usable state (echo on, line editing, normal screen).
e2e_prompt_works() {
    e2e_type 'echo "answer:$((6 * 7))"'
    e2e_keys Enter
    e2e_wait_for "answer:42"
    e2e_screen | grep -q '^e2e\$ echo "answer' || e2e_fail "the typed command was not echoed"
}

# Waits until the cell at row, column shows the PC colours "fg bg".
e2e_wait_colours() {
    local row=$1 col=$2 want=$3 i
    for ((i = 0; i < E2E_TIMEOUT * 20; i++)); do
        [ "$(e2e_colours "$row" "$col")" = "$want" ] && return 0
        sleep 0.05
    done
    e2e_fail "row $row, column $col has the colours \"$(e2e_colours "$row" "$col")\", not \"$want\""
}

# A text repeated n times.
e2e_repeat() {
    local out="" i
    for ((i = 0; i < $2; i++)); do out+=$1; done
    printf %s "$out"
}

# The terminal is as the shell had it before the program: cursor shown, normal screen,
# cursor keys and keypad in normal mode, and the line discipline cooked with echo (the
# shell keeps modes a program leaves behind when it ends by itself).
e2e_terminal_sane() {
    local flags
    flags=$(e2e_tmux display-message -p -t main '#{cursor_flag} #{alternate_on} #{keypad_cursor_flag} #{keypad_flag}')
    [ "$flags" = "1 0 0 0" ] ||
        e2e_fail "cursor shown, alternate screen, cursor keys, keypad are \"$flags\", not \"1 0 0 0\""
    local mark="tty$RANDOM"
    e2e_type "echo \"$mark:\$(stty -a | tr ' ;' '\\n\\n' | grep -x -E -e '-?(echo|icanon|isig|icrnl)' | sort | tr '\\n' ' ')\""
    e2e_keys Enter
    e2e_wait_for "$mark:echo icanon icrnl isig "
}

# Ends the test's tmux server and takes a fresh socket for the next e2e_start: a new server
# on the old socket could meet the old one still shutting down.
e2e_new_server() {
    e2e_tmux kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"  # tmux leaves its socket file
    : "${E2E_SOCKET_BASE:=$E2E_SOCKET}"
    E2E_SERVERS=$((${E2E_SERVERS:-0} + 1))
    E2E_SOCKET="${E2E_SOCKET_BASE}_$E2E_SERVERS"
}

# From the main menu: "Tabellen drucken", the table number and the range typed in, "D".
# Returns when the key is sent; the printing may still be running.
e2e_print_table() {
    e2e_keys Down Down Down
    e2e_wait_colours 12 30 "15 4"
    e2e_keys Enter
    e2e_wait_for "T A B E L L E N  '95       D R U C K E N"
    e2e_type "$1"; e2e_keys Enter
    e2e_type "$2"; e2e_keys Enter
    e2e_type "$3"; e2e_keys Enter
    e2e_wait_for "<D> Drucken"
    e2e_keys D
}
