#!/usr/bin/env bash
# pip builds and installs the package from a copy of the source tree into a virtual
# environment (with the system's site packages, nothing downloaded); pip and
# importlib.metadata see it, and it computes there, imported from the environment.
#   pip_install.sh <source dir> <the python3 to make the environment with>
set -euo pipefail
source_dir=$1 python=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brixo_pip.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A copy, so that the build leaves nothing in the source tree.
mkdir "$scratch/src"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude='./python/build' \
    --exclude='./python/*.egg-info' -cf - . | tar -C "$scratch/src" -xf -

"$python" -m venv --system-site-packages "$scratch/venv"
CMAKE_BUILD_PARALLEL_LEVEL=4 "$scratch/venv/bin/pip" install --no-index --no-build-isolation \
    "$scratch/src/python" >"$scratch/pip.log" 2>&1 || { tail -40 "$scratch/pip.log"; fail "pip install failed"; }

version=$(sed -n 's/^project(brixo95 VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
shown=$("$scratch/venv/bin/pip" show brixo95) || fail "pip show brixo95 failed"
grep -qx "Version: $version" <<<"$shown" || fail "pip show gives: $shown"

cd "$scratch"
PYTHONPATH= PYTHONDONTWRITEBYTECODE=1 "$scratch/venv/bin/python" - "$source_dir/data/Stamm.dat" "$version" <<'PY' ||
import importlib.metadata, pathlib, sys, sysconfig
import brixo95
site = pathlib.Path(sysconfig.get_paths()["purelib"])
assert pathlib.Path(brixo95.__file__).parent == site / "brixo95", brixo95.__file__
assert brixo95.__version__ == sys.argv[2] == importlib.metadata.version("brixo95"), brixo95.__version__
assert (site / "brixo95" / "py.typed").exists() and (site / "brixo95" / "_core.pyi").exists()
settings = brixo95.read_settings(sys.argv[1])
net = brixo95.calculate(settings, tax_class=1, gross_wage=4000)["net_wage"]
assert str(net) == "2364.63", net
# The PDF plugin came with the package.
assert brixo95.result_sheet(settings, tax_class=1, gross_wage=4000).startswith(b"%PDF-")
PY
    fail "the installed package does not work"
echo "PASS: brixo95 $version installed by pip"
