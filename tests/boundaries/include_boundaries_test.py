#!/usr/bin/env python3
"""The include check on a small tree with planted includes: each one it must refuse, each one it
must let through, and the message it gives (file and line)."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "include_boundaries.py")

# (file, its include lines, the line expected to be refused or None)
CASES = [
    # the module itself, its tests and its benches
    ("src/platform/physics/PhysicsSystem.cpp", ['"platform/physics/detail/World.h"'], None),
    ("src/platform/physics/detail/World.cpp", ['"platform/physics/detail/World.h"'], None),
    ("src/platform/physics/detail/Other.h", ['"World.h"'], None),
    ("tests/platform/physics/WorldTest.cpp", ['"platform/physics/detail/World.h"'], None),
    ("tests/platform/physics/detail/DeepTest.cpp", ['"platform/physics/detail/World.h"'], None),
    ("bench/physics/PhysicsBench.cpp", ['"platform/physics/detail/World.h"'], None),
    # public headers, from anywhere
    ("src/service/Tow.cpp", ['"platform/physics/Collider.h"', "<vector>"], None),
    ("app/Runner.cpp", ['"platform/render/Window.h"'], None),
    # refused: other modules, game code, the runner, other tests and benches
    ("src/platform/fx/Rope.cpp", ['"platform/core/Math.h"', '"platform/physics/detail/World.h"'], 2),
    ("src/service/Tow.cpp", ["<platform/physics/detail/World.h>"], 1),
    ("app/Runner.cpp", ['"platform/render/detail/Gl.h"'], 1),
    ("tests/garage/DrivingTest.cpp", ['"platform/render/detail/Gl.h"'], 1),
    ("tests/platform/ui/CanvasTest.cpp", ['"platform/render/detail/Gl.h"'], 1),
    ("bench/garage/GarageBench.cpp", ['"platform/render/detail/Gl.h"'], 1),
    ("fuzz/targets/SceneFuzz.cpp", ['  #  include "platform/physics/detail/World.h"'], 1),
    # a relative path that climbs into another module's detail folder
    ("src/platform/fx/Cloth.cpp", ['"../physics/detail/World.h"'], 1),
    ("src/stations/Bay.cpp", ['"../platform/physics/detail/World.h"'], 1),
    # the engine's door: other platform modules' sources, never game code, tests or public headers
    ("src/platform/physics/PhysicsSystem.cpp", ['"platform/core/detail/EngineAccess.h"'], None),
    ("src/platform/ui/UiSystem.cpp", ['"../core/detail/EngineAccess.h"'], None),
    ("src/platform/physics/detail/World.cpp", ['"platform/core/detail/Other.h"'], 1),
    ("src/service/Tow.cpp", ['"platform/core/detail/EngineAccess.h"'], 1),
    ("tests/garage/DrivingTest.cpp", ['"platform/core/detail/EngineAccess.h"'], 1),
    ("src/platform/physics/Collider.h", ['"platform/core/detail/EngineAccess.h"'], 1),
    # a public header may not include detail, not even its own module's
    ("src/platform/physics/Collider.h", ['"platform/physics/detail/World.h"'], 1),
    ("src/platform/physics/RigidBody.h", ['"detail/World.h"'], 1),
]


def run(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class IncludeBoundaries(unittest.TestCase):
    def test_each_planted_include(self):
        for path, includes, refused in CASES:
            with self.subTest(path=path, includes=includes), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, "src/platform/physics/detail"), exist_ok=True)
                os.makedirs(os.path.join(root, "src/platform/render/detail"), exist_ok=True)
                os.makedirs(os.path.join(root, "src/platform/fx"), exist_ok=True)
                os.makedirs(os.path.join(root, "src/platform/ui"), exist_ok=True)
                os.makedirs(os.path.join(root, "src/platform/core"), exist_ok=True)
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    for inc in includes:
                        f.write(inc + "\n" if inc.lstrip().startswith("#") else f"#include {inc}\n")
                r = run(root)
                if refused is None:
                    self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                else:
                    self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                    self.assertIn(f"{path}:{refused}: includes ", r.stdout)
                    self.assertIn("1 include(s) cross a module boundary", r.stdout)

    def test_every_offender_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src/platform/physics/detail"))
            for path in ("src/service/A.cpp", "src/economy/B.cpp"):
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write('// a\n#include "platform/physics/detail/World.h"\n')
            r = run(root)
            self.assertEqual(r.returncode, 1)
            self.assertIn("src/service/A.cpp:2: includes platform/physics/detail/World.h, a detail header of the "
                          "physics module", r.stdout)
            self.assertIn("src/economy/B.cpp:2:", r.stdout)
            self.assertIn("2 include(s) cross a module boundary", r.stdout)

    def test_an_empty_tree_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertEqual(run(root).returncode, 2)


if __name__ == "__main__":
    unittest.main()
