#!/usr/bin/env python3
"""Runs the commands of the handbook, so that it cannot go stale unnoticed.

    handbook_commands.py HANDBOOK EXAMPLES PROGRAMS

A code block of HANDBOOK (indented, or fenced with ```) runs when the line
before it, or before the blank lines above it, is a comment that begins
with "<!-- ausführbar". The comment renders as nothing; it may hold, one a
line before its "-->",

    vorher: SHELL       run first, unseen (what the block presupposes, such
                        as a file with a decimal comma); lines accumulate
    Rückgabe: N N ...   the exit status of each command of the block, in
                        order (without it, every command must end with 0)

In a block whose lines begin with "$ " those lines are the commands, and the
lines below each, up to the next "$ ", are the output it must write
(standard output and standard error, as a terminal shows them; the ends of
the lines are compared without trailing spaces). A block without "$ " is a
script whose every line is a command; its output is not compared.

Every block runs with bash, in its own fresh copy of EXAMPLES, which is
~/Wettbewerbe/Pokal-2026 of a scratch home folder (the folder the handbook
uses in its examples); the programs in the folder PROGRAMS come first on
the PATH, standard input is empty. The commands of one block share a shell,
so a "cd" holds for the commands after it.

Exits 1 with one message per fault, each beginning "HANDBOOK:LINE:" (the
line of the command, or of the comment), 0 when every block ran as shown.
"""
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = "<!-- ausführbar"
PROMPT = "$ "
# The line bash writes after each command, with the command's exit status.
SEPARATOR = "\x01q7r-handbook-status"
TIMEOUT = 120


class Command:
    def __init__(self, line, text):
        self.line = line        # line number in the handbook, from 1
        self.text = text
        self.expected = None    # the output lines, None when not compared


class Block:
    def __init__(self, line):
        self.line = line        # the line of the marking comment
        self.setup = []
        self.statuses = None
        self.commands = []


def parse_marker(lines, at, errors, name):
    """The block's settings from the comment that starts at lines[at]; the
    index of the line after the comment."""
    block = Block(at + 1)
    first = lines[at].strip()[len(MARKER):]
    body = []
    closed = "-->" in first
    if first.replace("-->", "").strip():
        errors.append(f"{name}:{at + 1}: write the settings on lines of their own")
    index = at + 1
    while not closed and index < len(lines):
        text = lines[index].strip()
        if "-->" in text:
            closed = True
            text = text[:text.index("-->")].strip()
        if text:
            body.append((index + 1, text))
        index += 1
    if not closed:
        errors.append(f"{name}:{at + 1}: the comment is not closed")
    for line, text in body:
        key, _, value = text.partition(":")
        if key.strip() == "vorher" and value.strip():
            block.setup.append(value.strip())
        elif key.strip() == "Rückgabe" and re.fullmatch(r"\s*\d+(\s+\d+)*\s*", value):
            block.statuses = [int(number) for number in value.split()]
        else:
            errors.append(f"{name}:{line}: not a setting of a runnable block: {text}")
    return block, index


def code_block(lines, index):
    """The lines of the code block that starts at lines[index] (after blank
    lines), each with its line number; the index after it, or None when no
    code block starts there."""
    while index < len(lines) and not lines[index].strip():
        index += 1
    if index >= len(lines):
        return None, index
    start = lines[index]
    body = []
    if start.startswith("```"):
        index += 1
        while index < len(lines) and not lines[index].startswith("```"):
            body.append((index + 1, lines[index]))
            index += 1
        return body, index + 1
    if not (start.startswith("    ") or start.startswith("\t")):
        return None, index
    while index < len(lines) and (lines[index].startswith(("    ", "\t")) or
                                  not lines[index].strip()):
        text = lines[index]
        text = text[1:] if text.startswith("\t") else text[4:]
        body.append((index + 1, text))
        index += 1
    while body and not body[-1][1].strip():
        body.pop()
    return body, index


def parse(text, name):
    """The runnable blocks of the handbook, and the faults of its markers."""
    lines = text.split("\n")
    blocks, errors = [], []
    index = 0
    while index < len(lines):
        if not lines[index].strip().startswith(MARKER):
            index += 1
            continue
        block, after = parse_marker(lines, index, errors, name)
        body, index = code_block(lines, after)
        if body is None:
            errors.append(f"{name}:{block.line}: no code block follows the comment")
            continue
        prompted = any(line.startswith(PROMPT) for _, line in body)
        for number, line in body:
            if prompted and line.startswith(PROMPT):
                block.commands.append(Command(number, line[len(PROMPT):]))
                block.commands[-1].expected = []
            elif prompted:
                if not block.commands:
                    errors.append(f"{name}:{number}: output before the first command")
                    break
                block.commands[-1].expected.append(line)
            elif line.strip():
                block.commands.append(Command(number, line))
        if not block.commands:
            errors.append(f"{name}:{block.line}: the block holds no command")
        elif block.statuses is not None and len(block.statuses) != len(block.commands):
            errors.append(f"{name}:{block.line}: {len(block.statuses)} exit statuses "
                          f"for {len(block.commands)} commands")
        else:
            blocks.append(block)
    return blocks, errors


def normalized(lines):
    result = [line.rstrip() for line in lines]
    while result and not result[-1]:
        result.pop()
    return result


def run(block, examples, programs, name):
    """Runs the block in a fresh copy of the examples; its faults."""
    faults = []
    with tempfile.TemporaryDirectory(prefix="q7r-handbook-") as home:
        folder = os.path.join(home, "Wettbewerbe", "Pokal-2026")
        shutil.copytree(examples, folder)
        environment = dict(os.environ, HOME=home, LC_ALL="C.UTF-8",
                           PATH=os.path.abspath(programs) + os.pathsep + os.environ["PATH"])
        common = dict(cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
        if block.setup:
            prepared = subprocess.run(["bash", "-e", "-c", "\n".join(block.setup)], **common)
            if prepared.returncode != 0:
                return [f"{name}:{block.line}: the setup failed (exit {prepared.returncode}): "
                        + prepared.stdout.decode("utf-8", "replace").strip()]
        script = "".join(f"{command.text}\nprintf '\\n{SEPARATOR} %d\\n' $?\n"
                         for command in block.commands)
        try:
            ran = subprocess.run(["bash", "-c", script], **common)
        except subprocess.TimeoutExpired:
            return [f"{name}:{block.line}: the block did not end within {TIMEOUT} s"]
    output = ran.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    parts = output.split(f"\n{SEPARATOR} ")
    statuses = block.statuses or [0] * len(block.commands)
    for at, command in enumerate(block.commands):
        where = f"{name}:{command.line}: {command.text}"
        if at + 1 >= len(parts):
            faults.append(f"{where}: the shell ended here; the commands after it did not run")
            break
        status_text, _, _ = parts[at + 1].partition("\n")
        status = int(status_text)
        written = parts[at].split("\n")
        if at > 0:
            written = written[1:]  # the rest of the separator's line
        if status != statuses[at]:
            faults.append(f"{where}: exit status {status}, not {statuses[at]}")
        if command.expected is not None:
            expected, got = normalized(command.expected), normalized(written)
            if expected != got:
                diff = difflib.unified_diff(expected, got, "shown", "written", lineterm="")
                faults.append(f"{where}: the output differs\n" +
                              "\n".join("    " + line for line in diff))
    return faults


def main(arguments):
    if len(arguments) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    handbook, examples, programs = arguments
    name = os.path.relpath(handbook)
    if name.startswith(".."):
        name = handbook
    with open(handbook, encoding="utf-8") as f:
        blocks, faults = parse(f.read(), name)
    if not blocks and not faults:
        faults.append(f"{name}: no block is marked as runnable")
    for block in blocks:
        faults.extend(run(block, examples, programs, name))
    for fault in faults:
        print(fault)
    commands = sum(len(block.commands) for block in blocks)
    print(f"{name}: {len(blocks)} blocks, {commands} commands, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
