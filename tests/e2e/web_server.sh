# Shared by the end-to-end tests of brixo95 serve (sourced after lib.sh): starts the server
# on a free loopback port in its own folder $web with the shipped settings and sets $url;
# the server is stopped when the test ends.
web_server_start() {
    web=$E2E_DIR/web
    mkdir -p "$web"
    cp "$E2E_DATA/Stamm.dat" "$web/"
    (cd "$web" && exec "$E2E_PROGRAM" serve --port 0 2>"$web/said") &
    server=$!
    trap 'kill "$server" 2>/dev/null; e2e_cleanup' EXIT
    for _ in $(seq 100); do
        grep -q "listening on" "$web/said" 2>/dev/null && break
        sleep 0.1
    done
    url=$(sed -n 's/.*listening on \(http[^ ]*\)$/\1/p' "$web/said")
    [ -n "$url" ] || e2e_fail "the server did not start: $(cat "$web/said")"
}
