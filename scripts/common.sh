# Shared by run.sh and test.sh: the repository root and the Debian packages the build
# needs, installed only when they are missing.

BRIXO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BRIXO_BUILD_PACKAGES=(cmake make g++ libncurses-dev libgtest-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev libcsv-dev libfontconfig-dev libdeflate-dev fonts-dejavu-core
    pybind11-dev python3-dev python3-pytest scdoc dpkg-dev
    python3-pybind11 python3-setuptools python3-wheel python3-venv python3-pip python3-pandas
    libxlsxwriter-dev pkg-config libboost-dev emscripten nodejs gettext)
# What the tests need beyond the build: the packages' checks, the shell completion, the
# sources of the German locale that tests run under, workbooks read back; the browser,
# its driver and wrk for the web page's tests; systemd-analyze and libseccomp's Python
# binding for the unit's check (the package systemd starts nothing in a container); Dask's
# distributed scheduler for the module's cluster test.
BRIXO_TEST_PACKAGES=(tmux poppler-utils man-db lintian bash-completion pkg-config file locales python3-openpyxl
    chromium chromium-driver python3-selenium wrk systemd python3-seccomp python3-distributed)

install_missing_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# Configures and builds a build folder (RelWithDebInfo unless CMAKE_BUILD_TYPE is given):
# build_into DIR [CMAKE OPTION...] [--target TARGET...]; without --target, everything.
build_into() {
    local dir=$1 configure=() targets=()
    shift
    while [ $# -gt 0 ]; do
        if [ "$1" = --target ]; then
            targets+=(--target "$2")
            shift 2
        else
            configure+=("$1")
            shift
        fi
    done
    cmake -S "$BRIXO_ROOT" -B "$dir" "${configure[@]}" && cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}

# axe-core for the page's accessibility test, a test tool only (never part of the product):
# its pinned version from npm into .test-tools/ of the tree, where the tests look for it.
BRIXO_AXE_VERSION=4.14.1
install_axe() {
    local dir="$BRIXO_ROOT/.test-tools"
    grep -qs "\"version\": \"$BRIXO_AXE_VERSION\"" "$dir/node_modules/axe-core/package.json" && return 0
    # Debian's nodejs comes without npm; a node.js that has its own npm keeps it.
    command -v npm >/dev/null || install_missing_packages npm
    npm install --prefix "$dir" --no-save --no-audit --no-fund "axe-core@$BRIXO_AXE_VERSION"
}
