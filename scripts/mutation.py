"""What the mutation runs share (mutate-law.py, mutate-refusals.py): a scratch copy of the
tree, and the run of the mutants in it, one line changed at a time and put back after.

A mutant is (id, path, old, new, what, equivalent, ...): `old` must stand once in the copy of
`path`; `equivalent` says why a mutant that survives changes nothing (None: it must be
killed); what follows is handed on to build_and_test (mutate-rules.py: the tests of the
mutant's area). build_and_test(scratch, ...) returns (None, "") when the copy builds and
passes, else ("build" or "test", what failed)."""
import argparse
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def rule(path, old, new, what, equivalent=None):
    """A mutant's line change, its id given by the list it stands in."""
    return (path, old, new, what, equivalent)


def run(cmd, cwd, timeout=900, env=None):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=timeout, env=env)


def copy_tree(source, scratch, *paths):
    """The files git knows below `paths` (all of them without), copied into a fresh scratch."""
    if scratch == source or source in scratch.parents:
        sys.exit("brixo95: the scratch folder must lie outside the source tree")
    if scratch.exists():
        shutil.rmtree(scratch)
    files = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", *paths],
                           cwd=source, stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    for f in files:
        if (source / f).is_file():
            (scratch / f).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source / f, scratch / f)


def arguments(doc, scratch_name):
    """The options every run takes: --only, --list, --scratch, -j."""
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--only", nargs="*", help="mutant ids to run")
    ap.add_argument("--list", action="store_true", help="list the mutants")
    ap.add_argument("--scratch", type=Path, default=Path(tempfile.gettempdir()) / scratch_name)
    ap.add_argument("-j", "--jobs", type=int, default=4)
    return ap


def list_mutants(chosen):
    for mid, path, old, new, what, eq, *_ in chosen:
        print(f"{mid}  {path}: {what}" + (f"  [equivalent: {eq}]" if eq else ""))
    return 0


def run_mutants(chosen, scratch, build_and_test, note=""):
    """Each mutant built and tested in the scratch copy; the summary printed. Returns the
    exit status: 0 when every mutant not marked equivalent is killed, 1 otherwise, 2 when
    the unmutated copy does not build or pass."""
    how, out = build_and_test(scratch)
    if how:
        print(out[-3000:])
        print("brixo95: the unmutated copy does not " + ("build" if how == "build" else "pass its tests"))
        return 2
    results = []
    start = time.time()
    for mid, path, old, new, what, eq, *rest in chosen:
        f = scratch / path
        text = f.read_text()
        if text.count(old) != 1:
            results.append((mid, what, "STALE", f"the line is found {text.count(old)} times", eq))
            print(f"{mid} STALE  {what}", flush=True)
            continue
        f.write_text(text.replace(old, new))
        try:
            how, detail = build_and_test(scratch, *rest)
        finally:
            f.write_text(text)
        verdict = f"killed ({how})" if how else ("equivalent" if eq else "SURVIVED")
        results.append((mid, what, verdict, detail if how == "test" else "", eq))
        print(f"{mid} {verdict:14s} {what}" + (f"  <- {detail}" if how == "test" else ""), flush=True)
    build_and_test(scratch)  # leave the scratch build unmutated

    killed = [r for r in results if r[2].startswith("killed")]
    equivalent = [r for r in results if r[2] == "equivalent"]
    survived = [r for r in results if r[2] in ("SURVIVED", "STALE")]
    print(f"\n{len(results)} mutants in {time.time() - start:.0f} s: {len(killed)} killed, "
          f"{len(equivalent)} equivalent (survive, changing nothing), {len(survived)} survived or stale" + note)
    for mid, what, verdict, detail, eq in equivalent:
        print(f"  {mid} equivalent: {what}: {eq}")
    for mid, what, verdict, detail, eq in survived:
        print(f"  {mid} {verdict}: {what} {detail}")
    for mid, what, verdict, detail, eq in results:
        if eq and verdict.startswith("killed"):
            print(f"  {mid} marked equivalent but killed: {what}")
    return 1 if survived else 0
