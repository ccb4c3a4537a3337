#!/usr/bin/env python3
"""Runs the EXAMPLES of the rendered man page as a user would type them.

    run_man_examples.py <man page text> <folder holding brixo95> <scratch home>

Each "$ " line is a command; the lines under it, up to a blank line or the next command,
are its standard output, which must match exactly. A command with no lines under it must
succeed. The commands run one after the other in one home folder, a `cd` carrying over.
The bare `brixo95` starts the screens, which need a terminal: it is only checked to be
there (the screens have their own tests)."""
import os
import subprocess
import sys


def examples(page):
    lines = page.splitlines()
    start = next(i for i, line in enumerate(lines) if line.strip() == "EXAMPLES")
    end = next(i for i in range(start + 1, len(lines)) if lines[i] and not lines[i][0].isspace())
    body = lines[start + 1:end]
    text_indent = min(len(l) - len(l.lstrip()) for l in body if l.strip())
    found = []
    in_output = False
    for line in body:
        code = line.strip() and len(line) - len(line.lstrip()) > text_indent
        if code and line.strip().startswith("$ "):
            found.append((line.strip()[2:], []))
            in_output = True
        elif code and in_output:
            found[-1][1].append(line.strip())
        else:
            in_output = False  # a blank line or text ends the output of the command above
    return found


def main():
    page_file, bin_dir, home = sys.argv[1:4]
    with open(page_file, encoding="utf-8") as f:
        cases = examples(f.read())
    if len(cases) < 5:
        sys.exit(f"FAIL: only {len(cases)} examples found in the man page")
    env = dict(os.environ, HOME=home, PATH=bin_dir + os.pathsep + os.environ["PATH"], LC_ALL="C.UTF-8")
    cwd = home
    state = os.path.join(home, ".cwd")
    for command, expected in cases:
        if command == "brixo95":
            if not os.access(os.path.join(bin_dir, "brixo95"), os.X_OK):
                sys.exit("FAIL: no brixo95 to start")
            continue
        run = subprocess.run(["bash", "-c", 'cd "$1" && eval "$2"; status=$?; pwd > "$3"; exit $status',
                              "example", cwd, command, state],
                             env=env, capture_output=True, text=True, timeout=120)
        with open(state) as f:
            cwd = f.read().strip()
        if run.returncode != 0:
            sys.exit(f"FAIL: '{command}' exited {run.returncode}: {run.stderr}")
        if expected and run.stdout.splitlines() != expected:
            sys.exit(f"FAIL: '{command}' printed\n{run.stdout}instead of\n" + "\n".join(expected))
        print(f"ok: {command}")
    print(f"PASS: {len(cases)} examples of the man page")


main()
