#!/usr/bin/env python3
"""The runner of the handbook's commands on small handbooks of its own: what
it takes for a runnable block, what it reports and where, and that a fault
in a marker is never a block quietly left out.

    handbook_commands_test.py    (unittest; needs bash, sed and printf)
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import handbook_commands  # noqa: E402

HANDBOOK = """# Probe

Nicht markiert:

    $ false

<!-- ausführbar -->

    $ printf 'eins\\n'
    eins
    $ cat datei.txt
    Inhalt

Text.

<!-- ausführbar
vorher: printf 'neu\\n' > datei.txt
Rückgabe: 0 3
-->

```
$ cat datei.txt
neu
$ (echo aus; echo fehler >&2; echo wieder; exit 3)
aus
fehler
wieder
```

<!-- ausführbar -->

    mkdir unter
    cd unter
    test "$(basename "$PWD")" = unter
"""


class Runner(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.examples = os.path.join(self.scratch.name, "examples")
        os.mkdir(self.examples)
        with open(os.path.join(self.examples, "datei.txt"), "w") as f:
            f.write("Inhalt\n")
        self.programs = os.path.join(self.scratch.name, "bin")
        os.mkdir(self.programs)

    def tearDown(self):
        self.scratch.cleanup()

    def run_all(self, text):
        blocks, faults = handbook_commands.parse(text, "probe.md")
        for block in blocks:
            faults += handbook_commands.run(block, self.examples, self.programs, "probe.md")
        return blocks, faults

    def test_marked_blocks_run_as_shown(self):
        blocks, faults = self.run_all(HANDBOOK)
        self.assertEqual(faults, [])
        self.assertEqual([block.line for block in blocks], [7, 16, 30])
        self.assertEqual([[c.line for c in block.commands] for block in blocks],
                         [[9, 11], [22, 24], [32, 33, 34]])
        self.assertEqual(blocks[1].statuses, [0, 3])
        # Standard error in its place among the lines of standard output.
        self.assertEqual(blocks[1].commands[1].expected, ["aus", "fehler", "wieder"])
        # A block without prompts is a script, its output not compared.
        self.assertIsNone(blocks[2].commands[0].expected)
        # The setup and the commands changed only their copy.
        with open(os.path.join(self.examples, "datei.txt")) as f:
            self.assertEqual(f.read(), "Inhalt\n")

    def test_each_fault_names_the_line_of_its_command(self):
        marked = "<!-- ausführbar -->\n\n"
        cases = [
            # an output that differs, with the lines shown and written
            (marked + "    $ printf 'eins\\n'\n    zwei\n",
             "probe.md:3: printf 'eins\\n': the output differs\n    --- shown\n"
             "    +++ written\n    @@ -1 +1 @@\n    -zwei\n    +eins"),
            # output where the block shows none
            (marked + "    $ echo mehr\n",
             "probe.md:3: echo mehr: the output differs\n    --- shown\n    +++ written\n"
             "    @@ -0,0 +1 @@\n    +mehr"),
            # a command that fails, where the block shows no output
            (marked + "    true\n    false\n", "probe.md:4: false: exit status 1, not 0"),
            # a command that should have failed
            ("<!-- ausführbar\nRückgabe: 2\n-->\n\n    $ true\n",
             "probe.md:5: true: exit status 0, not 2"),
            # the shell ended before the last command
            (marked + "    $ exit 0\n    $ true\n",
             "probe.md:3: exit 0: the shell ended here; the commands after it did not run"),
            # a setup that fails
            ("<!-- ausführbar\nvorher: echo kaputt; false\n-->\n\n    $ true\n",
             "probe.md:1: the setup failed (exit 1): kaputt"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                _, faults = self.run_all(text)
                self.assertEqual(faults, [expected])

    def test_a_faulty_marker_is_a_fault_and_never_a_block_left_out(self):
        cases = [
            ("<!-- ausführbar -->\n\nText.\n", "probe.md:1: no code block follows the comment"),
            ("<!-- ausführbar -->\n", "probe.md:1: no code block follows the comment"),
            ("<!-- ausführbar\nRückgabe: eins\n-->\n\n    true\n",
             "probe.md:2: not a setting of a runnable block: Rückgabe: eins"),
            ("<!-- ausführbar\nvorhin: true\n-->\n\n    true\n",
             "probe.md:2: not a setting of a runnable block: vorhin: true"),
            ("<!-- ausführbar\nRückgabe: 0 0\n-->\n\n    $ true\n",
             "probe.md:1: 2 exit statuses for 1 commands"),
            ("<!-- ausführbar\n\n    true\n", "probe.md:1: the comment is not closed"),
            ("<!-- ausführbar Rückgabe: 2 -->\n\n    true\n",
             "probe.md:1: write the settings on lines of their own"),
            ("<!-- ausführbar -->\n\n    ausgabe\n    $ true\n",
             "probe.md:3: output before the first command"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                _, faults = handbook_commands.parse(text, "probe.md")
                self.assertIn(expected, faults)

    def test_a_handbook_without_a_runnable_block_fails(self):
        path = os.path.join(self.scratch.name, "leer.md")
        with open(path, "w", encoding="utf-8") as f:
            f.write("# Leer\n\n    $ true\n")
        self.assertEqual(handbook_commands.main([path, self.examples, self.programs]), 1)
        with open(path, "w", encoding="utf-8") as f:
            f.write(HANDBOOK)
        self.assertEqual(handbook_commands.main([path, self.examples, self.programs]), 0)

    def test_the_programs_and_the_folder_the_block_sees(self):
        program = os.path.join(self.programs, "q7r-probe")
        with open(program, "w") as f:
            f.write("#!/bin/sh\necho gebaut\n")
        os.chmod(program, 0o755)
        text = ("<!-- ausführbar -->\n\n    $ q7r-probe\n    gebaut\n"
                "    $ cd / && cd ~/Wettbewerbe/Pokal-2026 && cat datei.txt\n    Inhalt\n"
                f"    $ case ~ in '{os.path.expanduser('~')}') echo eigen;; *) echo frisch;; esac\n"
                "    frisch\n")
        self.assertEqual(self.run_all(text)[1], [])


if __name__ == "__main__":
    unittest.main()
