#!/usr/bin/env python3
"""Fails when an include points up the layers, reaches a system header its folder may not use,
or closes a circle of components.

    scripts/check_layers.py [ROOT]      (ROOT: the source tree, this checkout by default)

Includes point down only:
    app -> lists -> platform/shell -> platform/window -> platform/core
    app -> res -> platform/window
    app, cli -> engine -> platform/core
    cli -> platform/core (the one delete path, platform/core/provedtrash.h, its stop signals and storage trust)
platform/window/qt/ is the window layer's private glue. tests/, bench/ and demo/ are exempt.
A subfolder follows its folder's rules (engine/detail/ is engine/).

The compiler holds most of this line itself: each library's include path holds only its
own folder and those of what it links (CMakeLists.txt, twinfind_headers), so a header of a
layer above, named from the root, is not found. What it cannot see is checked here: the
system headers each folder may use; the folder rules for includes the compiler finds
another way (relative to the including file, through a linked folder) and inside one
library (platform/window/qt/ is the window layer's alone); and circles of components. A
component is a header and its source (a path without its suffix); outside engine/ no
component may reach itself again through the includes.

Every source file of the work tree is read, tracked by git or not (build*/, .git and the
editor's .cache are skipped), and so is every file of the tree such a file includes. The
include lines are found the way the preprocessor finds them: after lines joined by a
backslash and with comments gone, so '#  include', an include indented under '#if',
'%:include' and '/**/ #include' count. Project headers are named in quotes, from the root
or relative to the including file; system headers in angle brackets, and only the C and C++
standard library's everywhere, the rest where SYSTEM below lists them. An include the check
cannot read (a macro) is refused, and so is '#include_next' outside platform/, and a header
the CMake files force on the compiler (-include, precompiled headers).
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".h++", ".c", ".cc", ".cpp", ".cxx", ".c++",
                   ".ipp", ".inl", ".tpp", ".txx", ".ixx", ".cppm")
SOURCE_SUFFIXES += tuple(s + ".in" for s in SOURCE_SUFFIXES)  # configure_file templates
# A header CMake hands the compiler is an include that no source shows.
FORCED = re.compile(r"target_precompile_headers|(?<![\w-])-(include|imacros)(?![\w-])")
SKIPPED_TOP = (".git", ".cache")  # plus build*

# Which layers a file of each layer may include (its own among them).
CORE, WINDOW, SHELL = "platform/core", "platform/window", "platform/shell"
GLUE = "platform/window/qt"
ENGINE, LISTS, APP, RES, CLI = "engine", "lists", "app", "res", "cli"
EXEMPT = ("tests", "bench", "demo")
BELOW = {
    CORE: {CORE},
    WINDOW: {CORE, WINDOW, GLUE},
    GLUE: {CORE, WINDOW, GLUE},
    SHELL: {CORE, WINDOW, SHELL},
    ENGINE: {CORE, ENGINE},
    LISTS: {CORE, WINDOW, SHELL, LISTS},
    APP: {CORE, WINDOW, SHELL, LISTS, ENGINE, APP, RES},
    RES: {CORE, WINDOW, RES},
    CLI: {CORE, ENGINE, CLI},
}
# Where components may not form circles: every layer but the engine, whose stages still
# reach each other through their headers.
ACYCLIC = {CORE, WINDOW, GLUE, SHELL, LISTS, APP, RES, CLI}

# Headers the build writes into its generated/ folder: named in quotes, found nowhere in the
# sources.
GENERATED = {
    APP: {"twinfind_version.h"},
    RES: {"twinfind_version.h"},
    CLI: {"twinfind_version.h"},
}

# The C and C++ standard libraries (C++20, and the C headers in both spellings).
C_HEADERS = """assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp
    signal stdalign stdarg stdatomic stdbool stddef stdint stdio stdlib stdnoreturn string
    tgmath threads time uchar wchar wctype""".split()
CXX_HEADERS = """algorithm any array atomic barrier bit bitset charconv chrono codecvt compare
    complex concepts condition_variable coroutine deque exception execution expected filesystem
    format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
    istream iterator latch limits list locale map memory memory_resource mutex new numbers
    numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
    shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
    string_view syncstream system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector version""".split()
STANDARD = ({h + ".h" for h in C_HEADERS} | {"c" + h for h in C_HEADERS} | set(CXX_HEADERS)) - {
    "cstdalign", "cstdnoreturn", "cstdatomic", "cthreads", "ciso646"}

QT = re.compile(r"Q[A-Za-z0-9_]*|Qt[A-Za-z0-9]+/(Q[A-Za-z0-9_]*|q[a-z0-9_]*\.h)")
# What each folder may include beyond the standard library: names, and Qt as a family.
SYSTEM = {
    # Listing, reading, file identity, and the trash folders under the home folder; the
    # network headers tell whether a share's server is this machine (storagetrust.cpp);
    # xxhash.h digests blocks (blockdigest.cpp), sys/resource.h raises the descriptor limit,
    # sys/uio.h asks whether a read would wait for the disk (fileread.cpp).
    CORE: {"dirent.h", "fcntl.h", "fnmatch.h", "pwd.h", "unistd.h", "sys/stat.h",
           "sys/sysmacros.h", "sys/vfs.h", "arpa/inet.h", "ifaddrs.h", "netdb.h",
           "netinet/in.h", "sys/socket.h", "xxhash.h", "sys/resource.h", "sys/uio.h"},
    # glib.h: file URIs for drops; xcb/xcb.h: whether an X server answers before Qt starts.
    WINDOW: {QT, "glib.h", "xcb/xcb.h"},
    GLUE: {QT},
    # The trash and opening files over GIO, the registry under the home folder; no Qt: the
    # progress window and the drag itself are the window layer's.
    SHELL: {"glib.h", "gio/gio.h", "dirent.h", "pwd.h", "sys/stat.h", "unistd.h"},
}

DIRECTIVE = re.compile(r"\s*(?:#|%:)\s*(include_next|include|import)(?![A-Za-z0-9_])\s*(.*)")
HEADER_UNIT = re.compile(r"\s*(?:export\s+)?(import)\s*([<\"].*)")
RAW_PREFIX = re.compile(r"(?:u8|[uUL])?R")
RAW_OPEN = re.compile(r'"([^()\\ \t\n]{0,16})\(')
PP_NUMBER = re.compile(r"[0-9][A-Za-z0-9_]*")  # before a digit separator
IDENT = re.compile(r"[A-Za-z0-9_]")


def layer_of(rel):
    """The layer of a path relative to the root, EXEMPT's name, or None."""
    parts = rel.split("/")
    if parts[0] in EXEMPT and len(parts) > 1:
        return parts[0]
    for depth in (3, 2, 1):
        folder = "/".join(parts[:depth])
        if len(parts) > depth and folder in BELOW:
            return folder
    return None


def component(rel):
    """A header and its source are one component: the path without its suffix."""
    return os.path.splitext(rel[:-3] if rel.endswith(".in") else rel)[0]


def splice(text):
    """The text with backslash-newlines joined, and the physical line of each of its characters."""
    chars, where, physical = [], [], 1
    for m in re.finditer(r"\\[ \t]*\r?\n|.|\n", text, re.S):
        if len(m.group()) > 1 and m.group().startswith("\\"):
            physical += 1
            continue
        chars.append(m.group())
        where.append(physical)
        physical += m.group() == "\n"
    return "".join(chars), where


OPENING = re.compile(r"\s*(?:(?:#|%:)\s*(?:include_next|include|import)|(?:export\s+)?import)\s*")


def logical_lines(text):
    """(first physical line, text) of each logical line, as the preprocessor sees it:
    backslash-newlines joined, each comment one space, literals emptied except the quoted
    name of an include."""
    text, where = splice(text)
    out, line, start = [], [], 0
    i, n = 0, len(text)

    def token_before():
        j = len(line)
        while j and IDENT.fullmatch(line[j - 1]):
            j -= 1
        return "".join(line[j:])

    while i < n:
        c = text[i]
        if c == "\n":
            out.append((where[start] if start < n else where[-1], "".join(line)))
            line, i, start = [], i + 1, i + 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
            line.append(" ")
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            line.append(" ")
        elif c == '"' and RAW_PREFIX.fullmatch(token_before()) and RAW_OPEN.match(text, i):
            delimiter = RAW_OPEN.match(text, i).group(1)
            end = text.find(")" + delimiter + '"', i)
            i = n if end < 0 else end + len(delimiter) + 2
            line.append('""')
        elif c == '"' or (c == "'" and not PP_NUMBER.fullmatch(token_before())):
            j = i + 1
            while j < n and text[j] not in (c, "\n"):
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n) if j < n and text[j] == c else j
            header_name = c == '"' and OPENING.fullmatch("".join(line))
            line.append(text[i:j] if header_name else c + c)
            i = j
        else:
            line.append(c)
            i += 1
    if line:
        out.append((where[start], "".join(line)))
    return out


def includes(text):
    """(line, kind, operand) of every include: kind include, include_next or import."""
    for number, line in logical_lines(text):
        m = DIRECTIVE.match(line) or HEADER_UNIT.match(line)
        if m:
            yield number, m.group(1), m.group(2).strip()


def allowed_system(layer, name):
    return name in STANDARD or any(
        p.fullmatch(name) if isinstance(p, re.Pattern) else p == name
        for p in SYSTEM.get(layer, ()))


class Check:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.problems = []
        # component -> [(component reached, file, line, how it was reached)]
        self.edges = {}

    def report(self, rel, number, message):
        self.problems.append("%s:%d: %s" % (rel, number, message))

    def sources(self):
        for folder, dirs, files in os.walk(self.root):
            if folder == self.root:
                dirs[:] = [d for d in dirs if d not in SKIPPED_TOP and not d.startswith("build")]
            dirs.sort()
            for f in sorted(files):
                if f.endswith(SOURCE_SUFFIXES) or f == "CMakeLists.txt" or f.endswith(".cmake"):
                    yield os.path.relpath(os.path.join(folder, f), self.root).replace(os.sep, "/")

    def resolve(self, rel, name):
        """The file of the tree a quoted name finds, beside the including file, then from the
        root. By its real path: a symbolic link must not carry it into another folder."""
        for base in (os.path.dirname(rel), ""):
            path = os.path.join(self.root, base, name)
            if os.path.isfile(path):
                real = os.path.relpath(os.path.realpath(path), self.root).replace(os.sep, "/")
                return None if real == ".." or real.startswith("../") else real
        return None

    def run(self):
        queue = list(self.sources())
        seen = set(queue)
        while queue:
            rel = queue.pop(0)
            for target in self.check_file(rel):
                if target not in seen:
                    seen.add(target)
                    queue.append(target)
        self.check_circles()
        return self.problems

    def circles(self):
        """The strongly connected sets of two components or more (Tarjan's, without recursion)."""
        index, low, on_stack, stack, found = {}, {}, set(), [], []
        for start in sorted(self.edges):
            if start in index:
                continue
            work = [(start, iter(sorted({e[0] for e in self.edges.get(start, ())})))]
            index[start] = low[start] = len(index)
            stack.append(start)
            on_stack.add(start)
            while work:
                node, successors = work[-1]
                advanced = False
                for nxt in successors:
                    if nxt not in index:
                        index[nxt] = low[nxt] = len(index)
                        stack.append(nxt)
                        on_stack.add(nxt)
                        work.append((nxt, iter(sorted({e[0] for e in self.edges.get(nxt, ())}))))
                        advanced = True
                        break
                    if nxt in on_stack:
                        low[node] = min(low[node], index[nxt])
                if advanced:
                    continue
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    members = set()
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        members.add(member)
                        if member == node:
                            break
                    if len(members) > 1:
                        found.append(members)
        return found

    def path_back(self, start, goal, members):
        """The shortest way from start to goal through members, both ends included."""
        before, queue = {start: None}, [start]
        while queue:
            node = queue.pop(0)
            if node == goal:
                break
            for nxt, *_ in sorted(self.edges.get(node, ())):
                if nxt in members and nxt not in before:
                    before[nxt] = node
                    queue.append(nxt)
        path, node = [], goal
        while node is not None:
            path.append(node)
            node = before[node]
        return path[::-1]

    def check_circles(self):
        for members in self.circles():
            if not any(layer_of(m) in ACYCLIC for m in members):
                continue
            for source in sorted(members):
                for target, rel, number, how in sorted(self.edges[source]):
                    if target in members:
                        circle = [source] + self.path_back(target, source, members)
                        self.report(rel, number, "%s: a circle of components: %s"
                                    % (how, " -> ".join(circle)))

    def check_cmake(self, rel):
        with open(os.path.join(self.root, rel), encoding="latin-1") as f:
            for number, line in enumerate(f, 1):
                m = FORCED.search(re.sub(r"(^|\s)#.*", "", line))
                if m:
                    self.report(rel, number, "%s: a header forced on the compiler; name it in an "
                                "#include instead" % m.group(0))

    def check_file(self, rel):
        """Checks one file; returns the files of the tree it includes."""
        layer = layer_of(rel)
        if layer in EXEMPT:
            return []
        if rel.endswith(("CMakeLists.txt", ".cmake")):
            self.check_cmake(rel)
            return []
        if layer is None:
            self.report(rel, 1, "is in no layer (a source file outside the layered folders)")
            return []
        with open(os.path.join(self.root, rel), encoding="latin-1") as f:
            text = f.read()
        reached = []
        for number, kind, operand in includes(text):
            directive = "#" + kind if kind != "import" else "import"
            if kind == "include_next" and not layer.startswith("platform/"):
                self.report(rel, number, "#include_next outside platform/")
                continue
            m = re.match(r'<([^>\n]*)>|"([^"\n]*)"', operand)
            if not m:
                self.report(rel, number, "%s %s: an include the check cannot read"
                            % (directive, operand))
                continue
            if m.group(1) is not None:
                name = m.group(1).strip()
                if allowed_system(layer, name):
                    continue
                if self.resolve("", name):
                    self.report(rel, number, "%s <%s>: a project header in angle brackets; name it "
                                "in quotes" % (directive, name))
                else:
                    self.report(rel, number, "%s <%s>: a system header %s/ may not use"
                                % (directive, name, layer))
                continue
            name = m.group(2)
            target = self.resolve(rel, name)
            if target is None:
                if name not in GENERATED.get(layer, ()):
                    self.report(rel, number, '%s "%s": names no file of the tree'
                                % (directive, name))
                continue
            reached.append(target)
            if component(target) != component(rel):
                self.edges.setdefault(component(rel), set()).add(
                    (component(target), rel, number, '%s "%s"' % (directive, name)))
            to = layer_of(target)
            if to not in BELOW[layer]:
                self.report(rel, number, '%s "%s": %s/ may not include %s' % (
                    directive, name, layer, (to + "/") if to else "a file outside the layers"))
        return reached


def main(argv):
    if len(argv) > 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.join(os.path.dirname(__file__), "..")
    if not os.path.isdir(root):
        print("layer check: no folder %s" % root, file=sys.stderr)
        return 2
    problems = Check(root).run()
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print("layer check: failed", file=sys.stderr)
        return 1
    print("layer check: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
