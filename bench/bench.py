#!/usr/bin/env python3
"""Times twinfind-cli beside the peers on a set of trees, and checks its groups.

usage: bench.py --cli PATH [--rounds N] [--timeout S] [--check TREE] [--programs LIST]
                [--cold-trees LIST] [--cold-rounds N] NAME=TREE...

Every program runs once per tree to warm the page cache, then once per round, the
order of the programs turning from round to round so that none always runs right after
the same neighbour. Wall time is measured around each child; peak memory is the child's
own maximum resident set, as GNU time reports it. The table gives medians, the ratio of each
median to jdupes' and the largest resident set seen.

Beside the programs runs a floor: `find` over the tree, then `cat` of every file that
twinfind-cli puts in a group, in the order `find` lists them: the least reading any
program must do to show those groups.

The trees named by --cold-trees are also timed cold: the page cache is dropped
(`sync; echo 3 > /proc/sys/vm/drop_caches`) before every run. That needs root; without
it the cold column is skipped and the table says so.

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
import tempfile
import time


def peer_commands(cli):
    """Name and argument list (without the tree) of every program timed."""
    return [
        ("twinfind-cli", [cli]),
        ("jdupes", ["jdupes", "-r", "-z", "-q"]),
        ("fdupes", ["fdupes", "-r", "-q"]),
        ("rdfind", ["rdfind", "-dryrun", "true", "-outputname", "/dev/null"]),
    ]


FLOOR = "floor"
# $1: the list of group files (NUL-separated, in find's order), $2: the tree.
FLOOR_SCRIPT = 'find "$2" >/dev/null && xargs -0 -r cat <"$1" >/dev/null'


def floor_list(cli, tree, path):
    """Writes to path the files twinfind-cli groups, in the order find lists them."""
    ours = subprocess.run([cli, tree], stdout=subprocess.PIPE, check=True).stdout
    grouped = {os.path.normpath(f) for f in ours.split(b"\n") if f}
    listed = subprocess.run(["find", tree, "-print0"], stdout=subprocess.PIPE, check=True).stdout
    with open(path, "wb") as out:
        for f in listed.split(b"\0"):
            if f and os.path.normpath(f) in grouped:
                out.write(f + b"\0")
    return [FLOOR, ["sh", "-c", FLOOR_SCRIPT, FLOOR, path]]


def can_drop_caches():
    return os.geteuid() == 0 and os.access("/proc/sys/vm/drop_caches", os.W_OK)


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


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


def time_tree(name, tree, programs, rounds, timeout, log, cold=False):
    """Warm (after one warm-up run each) or cold (the cache dropped before every run)."""
    walls = {p: [] for p, _ in programs}
    rss = {p: 0 for p, _ in programs}
    failed = {}
    label = "cold" if cold else "warm"
    if not cold:
        log(f"{name}: warm-up")
        for prog, argv in programs:
            wall, kib, status = run_once(argv + [tree], timeout)
            if wall is None:
                failed[prog] = f"over {timeout:g} s"
                log(f"  {prog}: over {timeout:g} s, left out of the rounds")
            else:
                log(f"  {prog}: {wall:.2f}s, {kib / 1024:.1f} MiB")
                rss[prog] = kib
    for r in range(rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for prog, argv in order:
            if prog in failed:
                continue
            if cold:
                drop_caches()
            wall, kib, status = run_once(argv + [tree], timeout)
            if wall is None:
                failed[prog] = f"over {timeout:g} s"
                continue
            if status != 0:
                log(f"  {prog}: exit status {status}")
            walls[prog].append(wall)
            rss[prog] = max(rss[prog], kib)
        log(f"  {label} round {r + 1}/{rounds}: " + ", ".join(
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


def table(results, cold_note):
    lines = ["| Tree | Program | Warm median | x jdupes | Cold median | x jdupes | x floor | Peak RSS | "
             "Bytes a file | Runs |",
             "|---|---|---|---|---|---|---|---|---|---|"]

    def median_or_none(walls, prog):
        return statistics.median(walls[prog]) if walls.get(prog) else None

    for name, (walls, rss, failed), cold, nFiles in results:
        base = median_or_none(walls, "jdupes")
        cold_base = median_or_none(cold[0], "jdupes") if cold else None
        cold_floor = median_or_none(cold[0], FLOOR) if cold else None
        for prog in walls:
            med = median_or_none(walls, prog)
            warm = f"{med:.3f} s" if med is not None else failed.get(prog, "-")
            ratio = f"{med / base:.2f}" if med is not None and base else "-"
            cmed = median_or_none(cold[0], prog) if cold else None
            if cold is None:
                cold_cell, cold_ratio, floor_ratio = cold_note, "-", "-"
            elif cmed is None:
                cold_cell, cold_ratio, floor_ratio = cold[2].get(prog, "-"), "-", "-"
            else:
                cold_cell = f"{cmed:.3f} s"
                cold_ratio = f"{cmed / cold_base:.2f}" if cold_base else "-"
                floor_ratio = f"{cmed / cold_floor:.2f}" if cold_floor else "-"
            runs = len(walls[prog]) + (len(cold[0][prog]) if cold else 0)
            memory = f"{rss[prog] / 1024:.1f} MiB" if rss[prog] else "-"
            per_file = f"{rss[prog] * 1024 / nFiles:.0f}" if rss[prog] and nFiles else "-"
            lines.append(f"| {name} | {prog} | {warm} | {ratio} | {cold_cell} | {cold_ratio} | "
                         f"{floor_ratio} | {memory} | {per_file} | {runs} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", required=True, help="the twinfind-cli to time")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--timeout", type=float, default=600.0,
                    help="seconds after which a run is stopped and its program left out")
    ap.add_argument("--check", metavar="TREE", help="compare the groups with jdupes' on TREE")
    ap.add_argument("--programs", default="twinfind-cli jdupes fdupes rdfind floor",
                    help="which of the programs (and the floor) to time")
    ap.add_argument("--cold-trees", default="realistic", help="trees (by name) also timed cold")
    ap.add_argument("--cold-rounds", type=int, default=3)
    ap.add_argument("trees", nargs="+", metavar="NAME=TREE")
    a = ap.parse_args()

    def log(msg):
        print(msg, file=sys.stderr, flush=True)

    wanted = a.programs.split()
    for tool in ("jdupes", "fdupes", "rdfind"):
        if tool in wanted and not shutil.which(tool):
            sys.exit(f"bench: {tool} is not installed")
    cli = os.path.abspath(a.cli)
    programs = [p for p in peer_commands(cli) if p[0] in wanted]

    ok = True
    if a.check:
        ok = check_groups(cli, a.check, log)

    cold_names = a.cold_trees.split()
    cold_note = "-"
    if cold_names and not can_drop_caches():
        cold_note = "skipped (not root)"
        log("bench: the cold column is skipped: dropping the page cache needs root")
        cold_names = []

    results = []
    with tempfile.TemporaryDirectory() as scratch:
        for spec in a.trees:
            name, _, tree = spec.partition("=")
            if not tree or not os.path.isdir(tree):
                sys.exit(f"bench: no tree at {spec!r}")
            timed = list(programs)
            if FLOOR in wanted:
                timed.append(floor_list(cli, tree, os.path.join(scratch, f"{name}.floor")))
            warm = time_tree(name, tree, timed, a.rounds, a.timeout, log)
            cold = None
            if name in cold_names:
                cold = time_tree(name, tree, timed, a.cold_rounds, a.timeout, log, cold=True)
            # Peak RSS over the files of the tree (regular files, as the search counts them).
            n_files = sum(len(files) for _, _, files in os.walk(tree))
            results.append((name, warm, cold, n_files))
    print(table(results, cold_note))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
