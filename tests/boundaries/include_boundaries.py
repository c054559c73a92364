#!/usr/bin/env python3
"""Checks who includes the platform's private headers.

Each platform module (src/platform/X) keeps its machinery in src/platform/X/detail/. Two rules:

  1. Only module X's own files include platform/X/detail/...: the files under src/platform/X,
     the module's tests under tests/platform/X, and its benches under bench/X. Game code,
     the runner (app/), other modules and every other test or bench use public headers only.
  2. A public header (a .h of src/platform/X outside detail/) includes no detail header at
     all, not even its own module's: whoever includes it would see the machinery too. It
     forward-declares the detail types it names instead.

One detail header is the platform's own door: platform/core/detail/EngineAccess.h, the engine's
plumbing behind a key that only the classes it names can make (the scene loader, the systems that
call hooks). Other platform modules (src/platform/*, not public headers) may include it; game
code, the runner, tests and benches may not.

Includes are read as written ("platform/X/detail/..." from the src/ root) and, for quoted ones,
also relative to the including file, so "../physics/detail/PhysicsWorld.h" is caught as well.

  include_boundaries.py ROOT      exits 1 after naming every offending file and line
"""
import os
import re
import sys

SCANNED = ("src", "app", "tests", "bench", "fuzz", "tools")
SUFFIXES = (".h", ".hpp", ".hh", ".cpp", ".cc", ".cxx", ".c", ".inl", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
DETAIL = re.compile(r"(?:^|/)platform/([A-Za-z0-9_]+)/detail/")
# Detail headers every platform module may include (see above).
PLATFORM_DOORS = {"platform/core/detail/EngineAccess.h"}


def modules(root):
    base = os.path.join(root, "src", "platform")
    if not os.path.isdir(base):
        return set()
    return {m for m in os.listdir(base) if os.path.isdir(os.path.join(base, m))}


def owner(rel, known):
    """The module whose detail headers `rel` may include, or None."""
    parts = rel.split("/")
    if len(parts) > 2 and parts[0] == "src" and parts[1] == "platform":
        return parts[2]
    if len(parts) > 2 and parts[0] == "tests" and parts[1] == "platform":
        return parts[2]
    if len(parts) > 1 and parts[0] == "bench" and parts[1] in known:
        return parts[1]
    return None


def is_public_header(rel):
    parts = rel.split("/")
    return (len(parts) > 3 and parts[0] == "src" and parts[1] == "platform" and "detail" not in parts[3:-1]
            and rel.endswith((".h", ".hpp", ".hh")))


def detail_module(root, including_dir, kind, target):
    """The module whose detail header the include names, or None."""
    m = DETAIL.search(target)
    if m:
        return m.group(1)
    if kind == '"':
        resolved = os.path.relpath(os.path.normpath(os.path.join(including_dir, target)), root).replace(os.sep, "/")
        m = re.match(r"src/platform/([A-Za-z0-9_]+)/detail/", resolved)
        if m:
            return m.group(1)
    return None


def door(root, including_dir, target):
    """Whether the include names one of the platform's doors."""
    if target in PLATFORM_DOORS:
        return True
    resolved = os.path.relpath(os.path.normpath(os.path.join(including_dir, target)), os.path.join(root, "src"))
    return resolved.replace(os.sep, "/") in PLATFORM_DOORS


def check(root):
    known = modules(root)
    problems = []
    files = 0
    for top in SCANNED:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and d != "__pycache__")
            for name in sorted(filenames):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                files += 1
                allowed = owner(rel, known)
                public = is_public_header(rel)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        inc = INCLUDE.match(line)
                        if not inc:
                            continue
                        module = detail_module(root, dirpath, inc.group(1), inc.group(2))
                        if module is None:
                            continue
                        where = f"{rel}:{number}: includes {inc.group(2)}"
                        if public:
                            problems.append(
                                f"{where}, a detail header, from a public header of the {allowed} module: "
                                f"forward-declare the detail types it names and include the header in the .cpp")
                        elif allowed != module and not (
                                rel.startswith("src/platform/") and door(root, dirpath, inc.group(2))):
                            problems.append(
                                f"{where}, a detail header of the {module} module; only src/platform/{module}, "
                                f"tests/platform/{module} and bench/{module} may include it: use the module's "
                                f"public headers")
    return files, problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    files, problems = check(root)
    if files == 0:
        print(f"include boundaries: no sources under {root}", file=sys.stderr)
        return 2
    for p in problems:
        print(p)
    if problems:
        print(f"include boundaries: {len(problems)} include(s) cross a module boundary ({files} files read)")
        return 1
    print(f"include boundaries: {files} files read, every detail include stays inside its module")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
