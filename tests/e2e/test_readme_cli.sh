# The README's command line examples, run as they stand: each "$ command" line with the
# output shown under it.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
readme="$(dirname "$0")/../../README.md"
cd "$E2E_DIR" || e2e_fail "no working folder"
mkdir bin && ln -s "$E2E_PROGRAM" bin/brixo95
cp "$E2E_DATA/Stamm.dat" .

examples=0
command=""
expected=""
check() {
    [ -n "$command" ] || return 0
    local actual
    actual=$(PATH="$E2E_DIR/bin:$PATH" bash -c "$command" 2>&1)
    [ "$actual" = "$expected" ] || e2e_fail "README example: $command
--- README:
$expected
--- actual:
$actual"
    examples=$((examples + 1))
    command=""
}
while IFS= read -r line; do
    if [[ $line == "      \$ "* ]]; then
        check
        command=${line#      \$ }
        expected=""
        # A session in a folder of the reader's own is shown, not run.
        [[ $command == *"cd "* ]] && command=""
    elif [[ -n $command && $line == "      "* ]]; then
        expected+=${expected:+$'\n'}${line#      }
    else
        check
    fi
done <"$readme"
check
[ "$examples" -ge 3 ] || e2e_fail "only $examples README examples found"
e2e_pass "$examples README examples give the output shown"
