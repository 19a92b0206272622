#!/usr/bin/env python3
"""Compiles and runs every program of the user's guide. A fenced block whose info string is
`zn program` is a whole program; the `input` and `output` blocks right after it are its standard
input and what it must print in console mode. Every program must compile and end normally.

Usage: check_guide_programs.py ZNCOMP ZNRUN WORK_DIR PAGE.md...
"""
import os
import re
import subprocess
import sys

FENCE = re.compile(r"^(`{3,})\s*(.*)$")


def fenced_blocks(path):
    """(info string, first line number, text) of each fenced block, in order."""
    blocks, lines = [], open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        fence, info, start = m.group(1), m.group(2).strip(), i + 1
        i += 1
        body = []
        while i < len(lines) and not lines[i].startswith(fence):
            body.append(lines[i])
            i += 1
        blocks.append((info, start, "\n".join(body) + "\n"))
        i += 1
    return blocks


def programs(path):
    """Each program with the input and output blocks that directly follow it."""
    found, previous = [], None
    for info, line, text in fenced_blocks(path):
        if info == "zn program":
            found.append({"line": line, "source": text, "input": "", "output": None})
        elif info == "input" and previous == "zn program":
            found[-1]["input"] = text
        elif info == "output" and previous in ("zn program", "input"):
            found[-1]["output"] = text
        previous = info
    return found


def run_one(zncomp, znrun, work, name, program):
    source = os.path.join(work, name + ".zn")
    applet = os.path.join(work, name + ".app")
    with open(source, "w", encoding="utf-8") as f:
        f.write(program["source"])
    built = subprocess.run([zncomp, "--build", source, "-o", applet], capture_output=True,
                           text=True)
    if built.returncode != 0:
        return "does not compile: " + built.stderr.strip()
    env = dict(os.environ, ZINTRA_REGISTRY=os.path.join(work, "registry.sqlite3"))
    ran = subprocess.run([znrun, "--console", applet], input=program["input"],
                         capture_output=True, text=True, timeout=60, cwd=work, env=env)
    if ran.returncode != 0:
        return f"exit code {ran.returncode}: {ran.stderr.strip()}"
    if program["output"] is not None and ran.stdout != program["output"]:
        return f"prints\n{ran.stdout}\ninstead of\n{program['output']}"
    return None


def main():
    zncomp, znrun, work = (os.path.abspath(p) for p in sys.argv[1:4])
    os.makedirs(work, exist_ok=True)
    failures, count = 0, 0
    for page in sys.argv[4:]:
        stem = os.path.splitext(os.path.basename(page))[0]
        for program in programs(page):
            count += 1
            name = f"{stem}-{program['line']}"
            problem = run_one(zncomp, znrun, work, name, program)
            if problem:
                failures += 1
                print(f"{page}:{program['line']}: the program {problem}")
    print(f"{count} programs checked, {failures} failed")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
