#!/usr/bin/env python3
"""scripts/check_layers.sh on a small tree with every layer: it passes the tree as it is,
and fails, naming the file, once one offending file is added, or once a file closes a
circle of components."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                     "check_layers.sh")

# One file or two per layer, each with includes its layer may use, in the forms the
# sources use; comments and literals that only look like includes.
SKELETON = {
    "platform/core/cstring.h": "#pragma once\n#include <cstdint>\n#include <stdio.h>\n",
    "platform/core/findfile.cpp": (
        '#include "platform/core/cstring.h"\n\n#include <dirent.h>\n#include <sys/stat.h>\n'
        "#include <unistd.h>\n"),
    "platform/window/wnd.h": (
        '#pragma once\n#include "platform/core/cstring.h"\n#include <QWidget>\n'
        "#include <QtCore/QString>\n"),
    "platform/window/fileuri.cpp": '#include "platform/window/wnd.h"\n#include <glib.h>\n',
    "platform/window/qt/qt_glue.h": (
        '#pragma once\n#include "platform/window/wnd.h"\n#include <QPainter>\n'),
    "platform/window/dialog.cpp": '#include "platform/window/qt/qt_glue.h"\n',
    "platform/shell/shell_trash.cpp": (
        '#include "platform/window/wnd.h"\n#include <gio/gio.h>\n#include <sys/stat.h>\n'),
    "platform/shell/shellapi.h": "#pragma once\n#include <string>\n",
    "engine/scanner.h": (
        '#pragma once\n#include "platform/core/cstring.h"\n#include <vector>\n'
        "// #include <poll.h> was here once\n"
        "/* #include <QString>\n   #include \"lists/transfer.h\" */\n"
        "constexpr long kBig = 1'000; /* it's one digit separator, no quote\n"
        "#include <QString> */\n"
        'inline const char* kText = "#include <poll.h>";\n'
        'inline const char* kRaw = R"x(\n#include <linux/fs.h>\n)x";\n'),
    "engine/detail/chain.h": '#pragma once\n#include "../scanner.h"\n#include "scanner_parts.h"\n',
    "engine/detail/scanner_parts.h": "#pragma once\n",
    "lists/transfer.h": (
        '#pragma once\n#include "platform/shell/shellapi.h"\n#include "platform/window/wnd.h"\n'),
    "res/resource.h": "#pragma once\n",
    "res/resources.cpp": '#include "res/resource.h"\n#include "res/images/icon.xpm"\n',
    "res/images/icon.xpm": "static const char* icon[] = {\"1 1 1 1\"};\n",
    "res/version.cpp": '#include "twinfind_version.h"\n',
    "app/maindlg.h": '#pragma once\n#include "lists/transfer.h"\n',
    "app/maindlg.cpp": (
        '#include "lists/transfer.h"\n#include "engine/scanner.h"\n#include "res/resource.h"\n'
        '#  include "platform/shell/shellapi.h"\n'),
    "cli/twinfind-cli.cpp": (
        '#include "engine/scanner.h"\n#include "platform/core/cstring.h"\n#include "twinfind_version.h"\n'
        "#include <cerrno>\n"),
    "tests/window_test.cpp": (
        '#include "platform/window/qt/qt_glue.h"\n#include <QTest>\n#include <poll.h>\n'),
    "bench/pump_bench.cpp": '#include "app/maindlg.h"\n#include <sys/resource.h>\n',
    "demo/window_demo.cpp": "#include <QApplication>\n",
    "demo/CMakeLists.txt": "target_precompile_headers(window_demo PRIVATE <QApplication>)\n",
    "engine/CMakeLists.txt": (
        "# Not -include: the headers show in the sources.\n"
        "add_library(engine STATIC scanner.cpp)\ntarget_include_directories(engine PUBLIC .)\n"),
    "build/test/generated/twinfind_version.h": "#include <QString>\n",
    "build-other/x.cpp": "#include <poll.h>\n",
}

# (name, file to add, its text)
REFUSED = [
    ("project_header_in_angles_up", "engine/search.cpp", "#include <lists/transfer.h>\n"),
    ("project_header_in_angles_down", "engine/search.cpp", "#include <platform/core/cstring.h>\n"),
    ("spaces_after_hash", "engine/search.cpp", '#   include "lists/transfer.h"\n'),
    ("indented_under_if", "engine/search.cpp", '#if 1\n  #include "app/maindlg.h"\n#endif\n'),
    ("tab_and_comments", "engine/search.cpp", "/* x */\t# /* y */ include\t<poll.h>\n"),
    ("spliced_line", "engine/search.cpp", "#\\\ninclude \\\n<poll.h>\n"),
    ("digraph", "engine/search.cpp", "%:include <poll.h>\n"),
    ("qt_module_path_in_engine", "engine/search.cpp", "#include <QtCore/QString>\n"),
    ("poll_in_engine", "engine/search.cpp", "#include <poll.h>\n"),
    ("linux_in_engine", "engine/search.cpp", "#include <linux/fs.h>\n"),
    ("qt_in_core", "platform/core/fileread.cpp", "#include <QString>\n"),
    ("glib_in_core", "platform/core/fileread.cpp", "#include <glib.h>\n"),
    ("gio_in_window", "platform/window/wnd.cpp", "#include <gio/gio.h>\n"),
    ("qt_not_listed_for_shell", "platform/shell/shell_exec.cpp", "#include <QTimer>\n"),
    ("drag_in_shell", "platform/shell/ole_datasource.cpp", "#include <QDrag>\n"),
    ("progress_dialog_in_shell", "platform/shell/shell_trash.cpp", "#include <QProgressDialog>\n"),
    ("posix_in_lists", "lists/pathlistctrl.cpp", "#include <unistd.h>\n"),
    ("qt_in_app", "app/aboutdlg.cpp", "#include <QWidget>\n"),
    ("subfolder_of_engine", "engine/detail/order.h", '#include "lists/transfer.h"\n'),
    ("deep_subfolder_of_core", "platform/core/a/b/c.cpp", "#include <sys/epoll.h>\n"),
    ("relative_path_up", "engine/detail/order.h", '#include "../../lists/transfer.h"\n'),
    ("relative_path_out_of_tree", "engine/order.h", '#include "../../etc/x.h"\n'),
    ("system_header_in_quotes", "engine/search.cpp", '#include "poll.h"\n'),
    ("core_includes_window", "platform/core/fileid.h", '#include "platform/window/wnd.h"\n'),
    ("window_includes_shell", "platform/window/wnd.cpp", '#include "platform/shell/shellapi.h"\n'),
    ("shell_reaches_private_glue", "platform/shell/drag.cpp",
     '#include "platform/window/qt/qt_glue.h"\n'),
    ("lists_includes_engine", "lists/resultlistctrl.cpp", '#include "engine/scanner.h"\n'),
    ("res_includes_app", "res/templates.cpp", '#include "app/maindlg.h"\n'),
    ("res_includes_lists", "res/templates.cpp", '#include "lists/transfer.h"\n'),
    ("cli_includes_lists", "cli/extra.cpp", '#include "lists/transfer.h"\n'),
    ("cli_includes_shell", "cli/extra.cpp", '#include "platform/shell/shellapi.h"\n'),
    ("posix_in_cli", "cli/extra.cpp", "#include <unistd.h>\n"),
    ("layer_includes_tests", "app/fixture.cpp", '#include "tests/window_test.cpp"\n'),
    ("generated_header_not_for_engine", "engine/version.cpp", '#include "twinfind_version.h"\n'),
    ("macro_include", "engine/search.cpp", "#define HEADER <poll.h>\n#include HEADER\n"),
    ("include_next_outside_platform", "lists/compat.h", "#include_next <vector>\n"),
    ("import_directive", "engine/search.cpp", "#import <poll.h>\n"),
    ("header_unit", "engine/search.cpp", "export import <QString>;\n"),
    ("hpp_file", "engine/search.hpp", "#include <poll.h>\n"),
    ("h_file", "engine/search.h", "#include <poll.h>\n"),
    ("cc_file", "engine/search.cc", "#include <poll.h>\n"),
    ("cxx_file", "engine/search.cxx", "#include <poll.h>\n"),
    ("hh_file", "engine/search.hh", "#include <poll.h>\n"),
    ("ipp_file", "engine/search.ipp", "#include <poll.h>\n"),
    ("inl_file", "engine/search.inl", "#include <poll.h>\n"),
    ("c_file", "engine/search.c", "#include <poll.h>\n"),
    ("source_outside_the_layers", "src/extra.cpp", "#include <vector>\n"),
    ("configure_template", "engine/config.h.in", "#include <poll.h>\n"),
    ("precompiled_header", "engine/CMakeLists.txt",
     "add_library(engine STATIC scanner.cpp)\n"
     "target_precompile_headers(engine PRIVATE <poll.h>)\n"),
    ("forced_include_for_all", "CMakeLists.txt", "add_compile_options(-include poll.h)\n"),
    ("source_directly_in_platform", "platform/extra.h", "#pragma once\n"),
]


def run_check(root):
    return subprocess.run([CHECK, root], capture_output=True, text=True, check=False)


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layers-")
        self.addCleanup(shutil.rmtree, self.root)
        for rel, text in SKELETON.items():
            self.write(rel, text)
        # The added files stay untracked, as a file not yet added to git would.
        if shutil.which("git"):
            git = ["git", "-C", self.root, "-c", "user.name=t", "-c", "user.email=t@t"]
            for args in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "skeleton"]):
                subprocess.run(git + args, check=True, capture_output=True)

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def test_passes_the_skeleton(self):
        result = run_check(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("every include points down", result.stdout)

    def test_refuses_each_form(self):
        for name, rel, text in REFUSED:
            with self.subTest(name):
                path = os.path.join(self.root, rel)
                before = open(path, encoding="utf-8").read() if os.path.exists(path) else None
                self.write(rel, text)
                try:
                    result = run_check(self.root)
                finally:
                    if before is None:
                        os.remove(path)
                    else:
                        self.write(rel, before)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                problems = result.stderr.splitlines()[:-1]
                self.assertTrue(problems, result.stderr)
                for line in problems:
                    self.assertTrue(line.startswith(rel + ":"), line)

    def test_reads_a_file_an_include_reaches(self):
        # An included file of another kind is held to its own folder's rules.
        self.write("res/images/icon.xpm", "#include <poll.h>\n")
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("res/images/icon.xpm:1:", result.stderr)

    def test_follows_a_linked_folder_to_its_layer(self):
        os.symlink("../lists", os.path.join(self.root, "engine", "lists_link"))
        self.write("engine/search.cpp", '#include "engine/lists_link/transfer.h"\n')
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("engine/search.cpp:1: #include \"engine/lists_link/transfer.h\": "
                      "engine/ may not include lists/", result.stderr)

    def test_refuses_a_circle_of_components(self):
        # wnd.cpp and qt_glue.h each include the other's component.
        self.write("platform/window/wnd.cpp", '#include "platform/window/qt/qt_glue.h"\n')
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1, result.stdout)
        circle = "platform/window/wnd -> platform/window/qt/qt_glue -> platform/window/wnd"
        self.assertIn('platform/window/wnd.cpp:1: #include "platform/window/qt/qt_glue.h": '
                      "a circle of components: " + circle, result.stderr)
        self.assertIn("platform/window/qt/qt_glue.h:2: ", result.stderr)

    def test_a_header_and_its_source_are_one_component(self):
        # No file reaches itself: core/a.h -> core/b.h, core/b.cpp -> core/a.h; but b's
        # header and source are one, which a reaches and which reaches a.
        self.write("platform/core/a.h", '#pragma once\n#include "platform/core/b.h"\n')
        self.write("platform/core/b.h", "#pragma once\n")
        self.write("platform/core/b.cpp", '#include "platform/core/a.h"\n')
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn('platform/core/b.cpp:1: #include "platform/core/a.h": a circle of components: '
                      "platform/core/b -> platform/core/a -> platform/core/b", result.stderr)

    def test_a_circle_of_three_is_named_whole(self):
        self.write("platform/shell/one.h", '#pragma once\n#include "platform/shell/two.h"\n')
        self.write("platform/shell/two.h", '#pragma once\n#include "platform/shell/three.h"\n')
        self.write("platform/shell/three.h", "#pragma once\n")
        self.write("platform/shell/three.cpp", '#include "platform/shell/one.h"\n')
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("platform/shell/three -> platform/shell/one -> platform/shell/two -> "
                      "platform/shell/three", result.stderr)
        self.assertEqual(len(result.stderr.splitlines()), 4, result.stderr)  # three edges and the verdict

    def test_names_the_line(self):
        self.write("engine/search.cpp",
                   "#include <vector>\n\n/* a\n   b */\n#\\\n include <poll.h>\n")
        result = run_check(self.root)
        self.assertEqual(
            result.stderr.splitlines()[0],
            "engine/search.cpp:5: #include <poll.h>: a system header engine/ may not use")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
