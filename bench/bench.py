#!/usr/bin/env python3
"""Times twinfind-cli beside the peers on a set of trees, and checks its groups.

usage: bench.py --cli PATH [--rounds N] [--timeout S] [--check TREE] NAME=TREE...

Every program runs once per tree to warm the page cache, then once per round, the
order of the programs turning from round to round so that none always runs right after
the same neighbour. Wall time is measured around each child; peak memory is the child's
own maximum resident set, as GNU time reports it. The table gives medians, the ratio of each
median to jdupes' and the largest resident set seen.

--check TREE compares twinfind-cli's groups with jdupes' on that tree, as sets of
files: jdupes also lists hidden files, so those are removed from its groups and groups
left with fewer than two files are dropped. Exit status 1 when they differ.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time


def peer_commands(cli):
    """Name and argument list (without the tree) of every program timed."""
    return [
        ("twinfind-cli", [cli]),
        ("jdupes", ["jdupes", "-r", "-z", "-q"]),
        ("fdupes", ["fdupes", "-r", "-q"]),
        ("rdfind", ["rdfind", "-dryrun", "true", "-outputname", "/dev/null"]),
    ]


def run_once(argv, timeout):
    """Runs argv with its output thrown away. Returns (wall seconds, peak RSS KiB, status)
    or (None, None, "timeout") when it did not finish in time.

    The resident set comes from GNU time rather than from our own wait4(): a child
    spawned straight from this interpreter inherits the interpreter's high-water mark."""
    devnull = os.open(os.devnull, os.O_RDWR)
    rfd, wfd = os.pipe()
    os.set_inheritable(wfd, True)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn("/usr/bin/time",
                             ["/usr/bin/time", "-f", "%M", "-o", f"/dev/fd/{wfd}", *argv],
                             os.environ, setsid=True,
                             file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 0),
                                           (os.POSIX_SPAWN_DUP2, devnull, 1),
                                           (os.POSIX_SPAWN_DUP2, devnull, 2),
                                           (os.POSIX_SPAWN_CLOSE, rfd)])
    finally:
        os.close(devnull)
        os.close(wfd)
    deadline = start + timeout
    try:
        while True:
            waited, status = os.waitpid(pid, os.WNOHANG)
            if waited == pid:
                wall = time.perf_counter() - start
                report = os.read(rfd, 4096).decode(errors="replace").split()
                kib = int(report[-1]) if report and report[-1].isdigit() else 0
                return wall, kib, os.waitstatus_to_exitcode(status)
            if time.perf_counter() > deadline:
                os.killpg(pid, 9)
                os.waitpid(pid, 0)
                return None, None, "timeout"
            time.sleep(0.002)
    finally:
        os.close(rfd)


def time_tree(name, tree, programs, rounds, timeout, log):
    walls = {p: [] for p, _ in programs}
    rss = {p: 0 for p, _ in programs}
    failed = {}
    log(f"{name}: warm-up")
    for prog, argv in programs:
        wall, kib, status = run_once(argv + [tree], timeout)
        if wall is None:
            failed[prog] = f"over {timeout:g} s"
            log(f"  {prog}: over {timeout:g} s, left out of the rounds")
    for r in range(rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for prog, argv in order:
            if prog in failed:
                continue
            wall, kib, status = run_once(argv + [tree], timeout)
            if wall is None:
                failed[prog] = f"over {timeout:g} s"
                continue
            if status != 0:
                log(f"  {prog}: exit status {status}")
            walls[prog].append(wall)
            rss[prog] = max(rss[prog], kib)
        log(f"  round {r + 1}/{rounds}: " + ", ".join(
            f"{p} {walls[p][-1]:.2f}s" for p, _ in programs if walls[p] and p not in failed))
    return walls, rss, failed


def read_groups(text, drop_hidden):
    """Groups of an fdupes-style listing (one path a line, an empty line after each
    group) as a set of frozensets of normalised paths."""
    groups = set()
    for block in text.split(b"\n\n"):
        files = [os.path.normpath(line) for line in block.split(b"\n") if line]
        if drop_hidden:
            files = [f for f in files if not os.path.basename(f).startswith(b".")]
        if len(files) >= 2:
            groups.add(frozenset(files))
    return groups


def check_groups(cli, tree, log):
    ours = subprocess.run([cli, tree], stdout=subprocess.PIPE, check=True).stdout
    theirs = subprocess.run(["jdupes", "-r", "-z", "-q", tree], stdout=subprocess.PIPE,
                            check=True).stdout
    a = read_groups(ours, drop_hidden=False)
    b = read_groups(theirs, drop_hidden=True)
    files = sum(len(g) for g in a)
    if a == b:
        log(f"groups: twinfind-cli and jdupes agree on {tree}: {len(a)} groups, {files} files")
        return True
    log(f"groups: twinfind-cli and jdupes DIFFER on {tree}: {len(a)} against {len(b)} groups")
    for label, extra in (("only twinfind-cli", a - b), ("only jdupes", b - a)):
        for g in sorted(extra, key=sorted)[:5]:
            log(f"  {label}: " + " ".join(os.fsdecode(f) for f in sorted(g)))
    return False


def table(results):
    lines = ["| Tree | Program | Median wall | x jdupes | Peak RSS | Runs |",
             "|---|---|---|---|---|---|"]
    for name, (walls, rss, failed) in results:
        base = statistics.median(walls["jdupes"]) if walls["jdupes"] else None
        for prog in walls:
            if prog in failed and not walls[prog]:
                lines.append(f"| {name} | {prog} | {failed[prog]} | - | - | 0 |")
                continue
            med = statistics.median(walls[prog])
            ratio = f"{med / base:.2f}" if base else "-"
            lines.append(f"| {name} | {prog} | {med:.3f} s | {ratio} | "
                         f"{rss[prog] / 1024:.1f} MiB | {len(walls[prog])} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", required=True, help="the twinfind-cli to time")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--timeout", type=float, default=600.0,
                    help="seconds after which a run is stopped and its program left out")
    ap.add_argument("--check", metavar="TREE", help="compare the groups with jdupes' on TREE")
    ap.add_argument("trees", nargs="+", metavar="NAME=TREE")
    a = ap.parse_args()

    def log(msg):
        print(msg, file=sys.stderr, flush=True)

    for tool in ("jdupes", "fdupes", "rdfind"):
        if not shutil.which(tool):
            sys.exit(f"bench: {tool} is not installed")
    cli = os.path.abspath(a.cli)
    programs = peer_commands(cli)

    ok = True
    if a.check:
        ok = check_groups(cli, a.check, log)

    results = []
    for spec in a.trees:
        name, _, tree = spec.partition("=")
        if not tree or not os.path.isdir(tree):
            sys.exit(f"bench: no tree at {spec!r}")
        results.append((name, time_tree(name, tree, programs, a.rounds, a.timeout, log)))
    print(table(results))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
