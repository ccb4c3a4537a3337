"""What the mutation runs share (mutate-law.py, mutate-rules.py): one mutant at a time in the
scratch copy, and the summary. A mutant is (id, path, old text, new text, what it changes,
why it is equivalent or None, ...); what follows is handed to the test."""
import subprocess
import time


def run(cmd, cwd, timeout=900, env=None):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=timeout, env=env)


def each_mutant(chosen, scratch, build_and_test):
    """Changes each mutant's line in the scratch copy, builds and tests it with
    build_and_test(*rest), puts the line back; the results as (id, what, verdict, detail, eq)."""
    results = []
    for mid, path, old, new, what, eq, *rest in chosen:
        f = scratch / path
        text = f.read_text()
        if text.count(old) != 1:
            results.append((mid, what, "STALE", f"the line is found {text.count(old)} times", eq))
            print(f"{mid} STALE  {what}", flush=True)
            continue
        f.write_text(text.replace(old, new))
        try:
            how, detail = build_and_test(*rest)
        finally:
            f.write_text(text)
        verdict = f"killed ({how})" if how else ("equivalent" if eq else "SURVIVED")
        results.append((mid, what, verdict, detail if how == "test" else "", eq))
        print(f"{mid} {verdict:14s} {what}" + (f"  <- {detail}" if how == "test" else ""), flush=True)
    return results


def summary(results, start, note=""):
    """The counts, the equivalent mutants with their reasons and the survivors; 1 if any survived."""
    killed = [r for r in results if r[2].startswith("killed")]
    equivalent = [r for r in results if r[2] == "equivalent"]
    survived = [r for r in results if r[2] in ("SURVIVED", "STALE")]
    print(f"\n{len(results)} mutants in {time.time() - start:.0f} s: {len(killed)} killed, "
          f"{len(equivalent)} equivalent (survive, changing nothing a user sees), {len(survived)} survived or stale"
          + note)
    for mid, what, verdict, detail, eq in equivalent:
        print(f"  {mid} equivalent: {what}: {eq}")
    for mid, what, verdict, detail, eq in survived:
        print(f"  {mid} {verdict}: {what} {detail}")
    for mid, what, verdict, detail, eq in results:
        if eq and verdict.startswith("killed"):
            print(f"  {mid} marked equivalent but killed: {what}")
    return 1 if survived else 0
