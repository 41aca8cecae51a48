#!/usr/bin/env python3
"""The include checker (scripts/check-includes) on small trees: a clean tree of every layer
passes, and each way of getting around a layer's include root is refused with its file, line
and include."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECKER = Path(__file__).resolve().parents[2] / "scripts" / "check-includes"

# A tree in which every include keeps to the layers: each layer includes the one below it,
# core/prescription builds on core/files, tests and benchmarks include their helpers.
CLEAN_TREE = {
    "src/platform/files.h": "#pragma once\n#include <string>\n",
    "src/core/lens/lens_system.h": '#pragma once\n#include "platform/files.h"\n',
    "src/core/files/system_file.h": '#pragma once\n#include "core/lens/lens_system.h"\n',
    "src/core/prescription/lens_format.cpp": '#include "core/files/system_file.h"\n',
    "src/ui/ui.h": '#pragma once\n#include "core/lens/lens_system.h"\n',
    "src/screens/files/file_screens.h": '#pragma once\n#include "ui/ui.h"\n',
    "src/app/main.cpp": '#include "screens/files/file_screens.h"\n#include "platform/files.h"\n',
    "tests/sample_lenses.h": '#pragma once\n#include "core/lens/lens_system.h"\n',
    "tests/lens/lens_test.cpp": '#include "core/lens/lens_system.h"\n#include "sample_lenses.h"\n',
    "tests/lens/editor_screen_test.cpp": '#include "screens/files/file_screens.h"\n',
    "tests/ui/menu_test.cpp": '#include "ui/ui.h"\n',
    "bench/bench_lenses.h": '#pragma once\n#include "core/lens/lens_system.h"\n',
    "bench/report_bench.cpp": '#include "app/main.h"\n#include "bench_lenses.h"\n',
    "src/app/main.h": "#pragma once\n",
    "fuzz/lens_file_fuzz.cpp": '#include "core/files/system_file.h"\n',
}

HEADER = "#pragma once\n"


def including(include):
    """A source file whose second line includes `include`."""
    return f"// A file of the case.\n#include {include}\n"


# Each case adds files to the clean tree and gives what the checker must print first, or None
# when the tree must still pass.
CASES = [
    ("climbing to a higher layer", {"src/core/lens/lens.cpp": including('"../../ui/ui.h"')},
     'src/core/lens/lens.cpp:2: #include "../../ui/ui.h": climbs out of its folder'),
    ("climbing one folder", {"src/core/x/y.cpp": including('"../ui/ui.h"')},
     'src/core/x/y.cpp:2: #include "../ui/ui.h": climbs out of its folder'),
    ("climbing in an angled include", {"src/core/lens/lens.cpp": including("<../ui/ui.h>")},
     "src/core/lens/lens.cpp:2: #include <../ui/ui.h>: climbs out of its folder"),
    ("a higher layer by its root path", {"src/core/x/y.cpp": including('"ui/ui.h"')},
     'src/core/x/y.cpp:2: #include "ui/ui.h": reaches the ui layer, above core'),
    ("a higher layer's name that resolves beside the file",
     {"src/core/lens/screens/view.h": HEADER,
      "src/core/lens/lens.cpp": including('"screens/view.h"')},
     'src/core/lens/lens.cpp:2: #include "screens/view.h": resolves relative to the including'),
    ("a header beside the file", {"src/core/lens/lens.cpp": including('"lens_system.h"')},
     'src/core/lens/lens.cpp:2: #include "lens_system.h": resolves relative to the including'),
    ("a missing header of a layer", {"src/core/lens/lens.cpp": including('"core/lens/missing.h"')},
     'src/core/lens/lens.cpp:2: #include "core/lens/missing.h": names no file under src/core/'),
    ("core/files on core/prescription",
     {"src/core/prescription/lens_format.h": HEADER,
      "src/core/files/system_file.cpp": including('"core/prescription/lens_format.h"')},
     'src/core/files/system_file.cpp:2: #include "core/prescription/lens_format.h": '
     "core/files must not include core/prescription"),
    ("a commented-out include", {"src/core/lens/lens.cpp": '// #include "../../ui/ui.h"\n'}, None),
    ("a test climbing into src/", {"tests/lens/lens2_test.cpp": including('"../../src/ui/ui.h"')},
     'tests/lens/lens2_test.cpp:2: #include "../../src/ui/ui.h": climbs out of its folder'),
    ("a core test on a screen",
     {"tests/lens/lens2_test.cpp": including('"screens/files/file_screens.h"')},
     'tests/lens/lens2_test.cpp:2: #include "screens/files/file_screens.h": reaches the screens'),
    ("an end-to-end test on a layer",
     {"tests/e2e/run_e2e_test.cpp": including('"platform/files.h"')},
     'tests/e2e/run_e2e_test.cpp:2: #include "platform/files.h": reaches the platform layer'),
    ("a fuzz target on the ui", {"fuzz/menu_fuzz.cpp": including('"ui/ui.h"')},
     'fuzz/menu_fuzz.cpp:2: #include "ui/ui.h": reaches the ui layer, above core'),
    ("a test helper shadowed beside a test",
     {"tests/lens/sample_lenses.h": HEADER},
     'tests/lens/lens_test.cpp:2: #include "sample_lenses.h": names more than one file'),
]


def write_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run_checker(root):
    return subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True,
                          text=True)


class CheckIncludesTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as directory:
            write_tree(Path(directory), CLEAN_TREE)
            result = run_checker(directory)
            self.assertEqual(result.stdout, "")
            self.assertEqual(result.returncode, 0)

    def test_each_way_around_a_layer_fails(self):
        for name, added, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as directory:
                root = Path(directory)
                write_tree(root, CLEAN_TREE)
                write_tree(root, added)
                result = run_checker(root)
                if expected is None:
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(result.returncode, 0)
                else:
                    lines = result.stdout.splitlines()
                    self.assertTrue(lines and lines[0].startswith(expected), result.stdout)
                    self.assertEqual(len(lines), 2, result.stdout)  # the fault and the total
                    self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main()
