#!/usr/bin/env python3
"""Compiles units and headers of the sources one by one (-fsyntax-only), each with the flags of its
own target in a configured and built tree: a unit or a header that does not include what it uses
fails here, while a batch of a unity build hides it behind the units before it.

    tools/compile-alone.py BUILD_DIR [--all | --base REV] [--jobs N] [--list]

By default only what a change can have broken is compiled, the base having compiled alone: the units
and headers changed since the base (committed, staged, in the working tree or new), and those that
now see fewer headers than at the base, directly or through others (a header that no longer
includes something they used). The base is REV, else $VELMOR_ALONE_BASE, else where the branch left
main (on main itself, the commit before: a merge's first parent, fetched from origin when a shallow
clone lacks it). --all compiles everything. Exit code 0 when everything compiled, 1 when something
did not, 77 when there is no history to compare with (no git, or a first commit).
"""
import argparse
import atexit
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNITY = re.compile(r'^#include\s+"([^"]+)"', re.M)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"][^>"]+[>"])', re.M)


def git(*args):
    result = subprocess.run(["git", "-C", SOURCE, *args], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def base_commit():
    """Where the branch left main; on main, or without it, the commit before (a merge's first parent),
    fetched apart when the clone is too shallow to hold it. None without history before HEAD."""
    if os.environ.get("VELMOR_ALONE_BASE"):
        return os.environ["VELMOR_ALONE_BASE"]
    head = git("rev-parse", "HEAD")
    if head is None:
        return None
    for main in ("main", "origin/main"):
        fork = git("merge-base", "HEAD", main)
        if fork and fork != head:
            return fork
    parent = git("rev-parse", "--verify", "-q", "HEAD^1")
    if parent is None and git("rev-parse", "--is-shallow-repository") == "true":
        parent = fetched_parent(head)
    return parent


def fetched_parent(head):
    """HEAD's first parent, fetched from the clone's origin into a repository of its own (the
    checkout's is left as it is), whose objects git then reads beside the checkout's."""
    url = git("remote", "get-url", "origin")
    if not url:
        return None
    folder = tempfile.mkdtemp(prefix="compile-alone-")
    atexit.register(shutil.rmtree, folder, True)
    quiet = {"capture_output": True, "text": True}
    if (subprocess.run(["git", "init", "-q", "--bare", folder], **quiet).returncode != 0 or
            subprocess.run(["git", "-C", folder, "fetch", "-q", "--no-tags", "--depth=2", url, head],
                           **quiet).returncode != 0):
        return None
    parent = subprocess.run(["git", "-C", folder, "rev-parse", "--verify", "-q", head + "^1"], **quiet)
    if parent.returncode != 0:
        return None
    objects = os.path.join(folder, "objects")
    others = os.environ.get("GIT_ALTERNATE_OBJECT_DIRECTORIES")
    os.environ["GIT_ALTERNATE_OBJECT_DIRECTORIES"] = objects + (os.pathsep + others if others else "")
    return parent.stdout.strip()


def changed_files(base):
    names = set()
    for listing in (git("diff", "--name-only", base), git("ls-files", "--others", "--exclude-standard")):
        if listing is None:
            sys.exit("compile-alone: git cannot compare with " + base)
        names.update(line for line in listing.splitlines() if line)
    return {os.path.join(SOURCE, name) for name in names}


def source_files():
    found = []
    for root, dirs, files in os.walk(SOURCE):
        dirs[:] = [d for d in dirs if not d.startswith(".") and os.path.join(root, d) != os.path.join(SOURCE, "build")]
        found += [os.path.join(root, f) for f in files if f.endswith((".cpp", ".h"))]
    return found


def commands(build):
    """Each unit's compile command (without output and input), read from compile_commands.json; the
    units of a batch get the batch's command."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    units = {}
    for entry in entries:
        args = shlex.split(entry["command"])
        at = args.index("-o")
        del args[at:at + 2]
        at = args.index("-c")
        del args[at:at + 2]
        path = entry["file"]
        if "/Unity/unity_" in path:
            with open(path) as f:
                members = UNITY.findall(f.read())
        else:
            members = [path]
        for member in members:
            member = os.path.normpath(member)
            if member.startswith(SOURCE + os.sep) and not member.startswith(os.path.join(SOURCE, "build") + os.sep):
                units[member] = (args, entry["directory"])
    return units


def include_dirs(units):
    dirs = [SOURCE]
    for args, _ in units.values():
        for i, arg in enumerate(args):
            folder = args[i + 1] if arg == "-I" and i + 1 < len(args) else arg[2:] if arg.startswith("-I") else None
            if folder and os.path.isabs(folder) and folder.startswith(SOURCE + os.sep) and folder not in dirs:
                dirs.append(folder)
    return dirs


def included(path, text, known, dirs):
    """What a file includes: the files of the sources it names, and the names of the others (system
    and generated headers), which stay the same between base and now."""
    found = set()
    for name in INCLUDE.findall(text):
        target = None
        if name[0] == '"':
            for folder in [os.path.dirname(path)] + dirs:
                candidate = os.path.normpath(os.path.join(folder, name[1:-1]))
                if candidate in known:
                    target = candidate
                    break
        found.add(target or name)
    return found


def graphs(files, dirs, changed, base):
    """What each file includes now, and at the base (only the changed files differ)."""
    known = set(files)
    now = {}
    for path in files:
        with open(path, errors="replace") as f:
            now[path] = included(path, f.read(), known, dirs)
    before = dict(now)
    for path in changed:
        text = git("show", "%s:%s" % (base, os.path.relpath(path, SOURCE)))
        if text is None:
            before.pop(path, None)
        else:
            before[path] = included(path, text, known | changed, dirs)
    return now, before


def closure(path, graph, memo):
    if path not in memo:
        memo[path] = set()
        seen = set()
        for target in graph.get(path, ()):
            seen.add(target)
            if target in graph:
                seen |= closure(target, graph, memo)
        memo[path] = seen
    return memo[path]


def affected(files, changed, now, before):
    """The changed files, and those that see less of the headers now than at the base."""
    chosen = set(changed)
    memo_now, memo_before = {}, {}
    for path in files:
        if path not in chosen and not closure(path, before, memo_before) <= closure(path, now, memo_now):
            chosen.add(path)
    return chosen


def header_command(header, units):
    """The flags of the units of the header's folder, else of the nearest folder above with units."""
    folder = os.path.dirname(header)
    while folder.startswith(SOURCE):
        for unit in sorted(units):
            if os.path.dirname(unit) == folder:
                return units[unit]
        folder = os.path.dirname(folder)
    return None


def compile_alone(task):
    path, args, directory, stdin = task
    start = time.monotonic()
    result = subprocess.run(args, input=stdin, capture_output=True, text=True, cwd=directory)
    return path, result.returncode, result.stdout + result.stderr, time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--base")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--list", action="store_true", help="only list what would be compiled")
    options = parser.parse_args()

    units = commands(os.path.abspath(options.build))
    files = source_files()
    if options.all:
        chosen = set(files)
    else:
        base = options.base or base_commit()
        if base is None:
            print("compile-alone: no git history here to tell what changed (no repository, or a first commit"
                  " or shallow clone whose parent cannot be fetched)")
            return 77
        changed = {path for path in changed_files(base) if path.endswith((".cpp", ".h"))}
        now, before = graphs(files, include_dirs(units), changed, base)
        chosen = affected(files, changed & set(files), now, before)
        print("compile-alone: %d units and headers changed since %s; %d, with those that see fewer headers, to compile"
              % (len(changed & set(files)), base[:12], len(chosen)))

    tasks = []
    for path in sorted(chosen):
        if path.endswith(".cpp"):
            if path in units:
                args, directory = units[path]
                tasks.append((path, args + ["-fsyntax-only", path], directory, None))
            # A unit no target compiles (a generator's input, a file of a left-out folder) is left alone.
        else:
            command = header_command(path, units)
            if command is None:
                print("compile-alone: no target compiles the folder of " + os.path.relpath(path, SOURCE))
                continue
            args, directory = command
            tasks.append((path, args + ["-fsyntax-only", "-x", "c++", "-"], directory, '#include "%s"\n' % path))

    if options.list:
        for task in tasks:
            print(os.path.relpath(task[0], SOURCE))
        return 0
    failed = []
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for path, code, output, seconds in pool.map(compile_alone, tasks):
            if code != 0:
                failed.append((path, output))
    for path, output in failed:
        print("\n%s does not compile alone:\n%s" % (os.path.relpath(path, SOURCE), output.rstrip()))
    print("compile-alone: %d of %d compiled alone in %.0f s" % (len(tasks) - len(failed), len(tasks),
                                                                time.monotonic() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
