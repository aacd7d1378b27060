#!/usr/bin/env python3
"""clang-tidy, with the checks of .clang-tidy, on every C++ source of src/, cli/ and host/ (and
the project's headers they include), as the build at BUILD_DIR compiles them. Exits 1 when
anything is found, and prints it.

A source is checked again only when what the compiler sees of it changed: the key of a clean
result is the digest of its preprocessed text, its compile command, the checks and the version
of clang-tidy. A first run takes minutes; later ones check only what changed.

Usage: scripts/tidy-tree.py BUILD_DIR [-j JOBS]    (JOBS: the cores it may use, 6 at most, unless told)
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import pathlib
import shlex
import shutil
import subprocess
import sys

FOLDERS = ("src", "cli", "host")


def compile_arguments(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def preprocess_arguments(arguments):
    """The compile command made to print the preprocessed text instead of an object file."""
    result = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument in ("-c", "-MD", "-MMD") or argument.startswith("-o"):
            continue
        result.append(argument)
    return result + ["-E"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", type=pathlib.Path)
    parser.add_argument("-j", "--jobs", type=int, default=min(6, len(os.sched_getaffinity(0))))
    options = parser.parse_args()

    root = pathlib.Path(__file__).resolve().parent.parent
    build = options.build_dir.resolve()
    tidy = shutil.which("clang-tidy")
    if not tidy:
        print("tidy: clang-tidy is not installed (scripts/install-deps.sh test installs it)", file=sys.stderr)
        return 1
    database = build / "compile_commands.json"
    if not database.is_file():
        print(f"tidy: no {database}: configure the build first", file=sys.stderr)
        return 1

    entries = {}
    for entry in json.loads(database.read_text()):
        source = pathlib.Path(entry["directory"], entry["file"]).resolve()
        relative = source.relative_to(root) if source.is_relative_to(root) else None
        if relative and relative.parts[0] in FOLDERS and source.suffix == ".cpp":
            entries.setdefault(source, entry)
    # A source the build does not compile here (another platform's) cannot be checked here.
    unbuilt = sorted(
        str(path.relative_to(root))
        for folder in FOLDERS
        for path in (root / folder).rglob("*.cpp")
        if path.resolve() not in entries
    )

    version = subprocess.run([tidy, "--version"], capture_output=True, text=True, check=True).stdout
    settings = hashlib.sha256((version + (root / ".clang-tidy").read_text()).encode()).hexdigest()
    cache = build / "tidy-cache"
    cache.mkdir(exist_ok=True)

    def check(source):
        entry = entries[source]
        arguments = compile_arguments(entry)
        preprocessed = subprocess.run(
            preprocess_arguments(arguments), cwd=entry["directory"], capture_output=True, check=False
        )
        key = None
        if preprocessed.returncode == 0:
            digest = hashlib.sha256(settings.encode())
            digest.update("\0".join(arguments).encode())
            digest.update(preprocessed.stdout)
            key = digest.hexdigest()
            if (cache / key).exists():
                return source, key, "unchanged", ""
        run = subprocess.run(
            [tidy, "-p", str(build), "--quiet", str(source)], capture_output=True, text=True, check=False
        )
        # What clang-tidy says of the warnings it hid (in Qt's headers, say) is noise.
        said = "\n".join(
            line
            for line in (run.stdout + run.stderr).splitlines()
            if not line.endswith((" warning generated.", " warnings generated."))
        ).strip()
        if run.returncode != 0 or said:
            return source, key, "found", said or f"clang-tidy exited with {run.returncode}"
        if key:
            (cache / key).touch()
        return source, key, "clean", ""


    found = []
    unchanged = 0
    kept = set()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for source, key, status, said in pool.map(check, sorted(entries)):
            if key:
                kept.add(key)
            unchanged += status == "unchanged"
            if status == "found":
                found.append(source)
                print(f"--- {source.relative_to(root)}\n{said}\n", flush=True)
    # Results of sources as they no longer are.
    for stale in cache.iterdir():
        if stale.name not in kept:
            stale.unlink()

    for path in unbuilt:
        print(f"tidy: {path} is not built here, so not checked")
    print(
        f"tidy: {len(entries)} sources of src/, cli/ and host/, {unchanged} of them unchanged since they were "
        f"last found clean: {len(found)} with findings"
    )
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
