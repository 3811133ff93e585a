// The files installed beside the programs. The desktop entry passes desktop-file-validate
// and starts twinfind with the folders a file manager hands it; the metainfo passes
// appstreamcli validate; the manual pages render without a warning and name every
// option twinfind-cli knows; each icon has its size, and the scalable one is drawn on the
// 32-pixel grid; the copyright file, the metainfo and the About box grant the same terms.
// A check whose tool is missing is skipped (scripts/setup.sh installs them all).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "res/templates.h"
#include "tests/engine_tree.h"

namespace {

const std::string kSource = TWINFIND_SOURCE_DIR;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool HaveTool(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0; }

struct CRun {
    int nExit = -1;
    std::string out;
    std::string err;
};

// Runs a shell command with its output in files of a folder of its own.
CRun RunShell(const std::string& command) {
    CTempTree outputs;
    const std::string out = outputs.Path("out"), err = outputs.Path("err");
    const int status = std::system((command + " >'" + out + "' 2>'" + err + "' </dev/null").c_str());
    CRun run;
    if (WIFEXITED(status)) run.nExit = WEXITSTATUS(status);
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
}

// ---- checkers: each file passes its own tool ----------------------------------------------

struct ValidatorRow {
    std::string name;
    std::string tool;
    std::string command;  // run with the file's path after it
    std::string file;
};
void PrintTo(const ValidatorRow& row, std::ostream* os) { *os << row.name; }

class ValidatorTest : public ::testing::TestWithParam<ValidatorRow> {};

TEST_P(ValidatorTest, PassesWithoutAWord) {
    const ValidatorRow& row = GetParam();
    if (!HaveTool(row.tool)) GTEST_SKIP() << row.tool << " is not installed";
    const CRun run = RunShell(row.command + " '" + row.file + "'");
    EXPECT_EQ(run.nExit, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ValidatorTest,
    ::testing::Values(ValidatorRow{"DesktopEntry", "desktop-file-validate", "desktop-file-validate",
                                   kSource + "/app/twinfind.desktop"},
                      ValidatorRow{"Metainfo", "appstreamcli", "appstreamcli validate", TWINFIND_METAINFO},
                      ValidatorRow{"ManPageOfTheProgram", "man", "MANWIDTH=80 man --warnings -E UTF-8 -l",
                                   kSource + "/app/twinfind.1"},
                      ValidatorRow{"ManPageOfTheCommandLine", "man", "MANWIDTH=80 man --warnings -E UTF-8 -l",
                                   kSource + "/cli/twinfind-cli.1"}),
    [](const ::testing::TestParamInfo<ValidatorRow>& info) { return info.param.name; });

// ---- the desktop entry's keys --------------------------------------------------------

std::map<std::string, std::string> DesktopEntryKeys(const std::string& path) {
    std::map<std::string, std::string> keys;
    std::istringstream in(Slurp(path));
    std::string line;
    bool bInEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            bInEntry = line == "[Desktop Entry]";
            continue;
        }
        const size_t eq = line.find('=');
        if (bInEntry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// "Open With" on folders: the entry takes directories and hands over every one of them
// as a local path (%F), to the program the build installs.
TEST(DesktopEntryTest, OpensFoldersWithTheProgram) {
    auto keys = DesktopEntryKeys(kSource + "/app/twinfind.desktop");
    EXPECT_EQ(keys["Exec"], std::string(TWINFIND_GUI_NAME) + " %F");
    EXPECT_EQ(keys["MimeType"], "inode/directory;");
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Icon"], "twinfind");
    EXPECT_EQ(keys["Terminal"], "false");
}

// ---- the manual pages and the program's own help -------------------------------------

// The options --help lists (its option lines: "  -0, --null   ...", "      --summary ...",
// "      --min-size SIZE  ..."), each without its value.
std::set<std::string> HelpOptions(const std::string& help) {
    std::set<std::string> options;
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || at < 2 || line[at] != '-') continue;
        const std::string names = line.substr(at, line.find("  ", at) - at);
        std::istringstream split(names);
        for (std::string name; std::getline(split, name, ',');) {
            name = name.substr(name.find('-'));
            options.insert(name.substr(0, name.find(' ')));
        }
    }
    return options;
}

// The options the README's command-line section lists: the first cell of each row of its
// table, each name in backquotes, without its value.
std::set<std::string> ReadmeOptions(const std::string& readme) {
    std::set<std::string> options;
    const size_t from = readme.find("\n## Command line\n");
    const size_t to = readme.find("\n## ", from + 1);
    std::istringstream lines(readme.substr(from, to - from));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `-", 0) != 0) continue;
        const std::string cell = line.substr(2, line.find(" |", 2) - 2);
        for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', cell.find('`', at + 1) + 1)) {
            const std::string name = cell.substr(at + 1, cell.find('`', at + 1) - at - 1);
            options.insert(name.substr(0, name.find(' ')));
        }
    }
    return options;
}

// The tags of the manual page's OPTIONS section, from its source: each line after .TP.
std::set<std::string> ManPageOptions(const std::string& source) {
    std::set<std::string> options;
    const size_t from = source.find("\n.SH OPTIONS\n");
    const size_t to = source.find("\n.SH ", from + 1);
    std::istringstream lines(source.substr(from, to - from));
    std::string line;
    bool bTag = false;
    while (std::getline(lines, line)) {
        if (bTag) {
            std::string plain;  // troff's "\-" is a hyphen
            for (size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') continue;
                plain += line[i];
            }
            std::istringstream words(plain);
            for (std::string w; words >> w;)
                if (w[0] == '-') options.insert(w.substr(0, w.find_first_of(",\"")));
        }
        bTag = line == ".TP";
    }
    return options;
}

// --help, the manual page and README's command-line section name the same options, and
// the page renders each one.
TEST(ManPageTest, NamesTheSameOptionsAsTheHelp) {
    const CRun help = RunShell("'" TWINFIND_CLI_PATH "' --help");
    ASSERT_EQ(help.nExit, 0);
    const std::set<std::string> fromHelp = HelpOptions(help.out);
    EXPECT_EQ(fromHelp,
              (std::set<std::string>{
                  "-0",       "--null",    "-f",         "--omit-first",      "-S",         "--size",    "-j",
                  "--json",   "--summary", "--progress", "--min-size",        "--max-size", "-n",        "--no-empty",
                  "--hidden", "--exclude", "-1",         "--one-file-system", "-r",         "--recurse", "--trash",
                  "-h",       "--help",    "-v",         "--version",         "--"}));
    EXPECT_EQ(ManPageOptions(Slurp(kSource + "/cli/twinfind-cli.1")), fromHelp);
    EXPECT_EQ(ReadmeOptions(Slurp(kSource + "/README.md")), fromHelp);
    const CRun shortHelp = RunShell("'" TWINFIND_CLI_PATH "' -h");
    EXPECT_EQ(shortHelp.out, help.out);

    if (!HaveTool("man")) GTEST_SKIP() << "man is not installed";
    const CRun page = RunShell("MANWIDTH=80 man -E UTF-8 -l '" + kSource + "/cli/twinfind-cli.1'");
    ASSERT_EQ(page.nExit, 0) << page.err;
    // A tag line: the option first ("       -0, --null"), or after the short one.
    for (const std::string& option : fromHelp)
        EXPECT_TRUE(page.out.find("\n       " + option) != std::string::npos ||
                    page.out.find(", " + option + "\n") != std::string::npos)
            << option << " is not rendered as a tag";
}

// The manual page shows README's pipeline to gio trash, character for character (the
// engine's tests run it as README shows it).
TEST(ManPageTest, ShowsTheReadmesPipeline) {
    std::istringstream readme(Slurp(kSource + "/README.md"));
    std::string pipeline;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("    twinfind-cli ", 0) == 0 && line.find("gio trash") != std::string::npos) {
            pipeline = line.substr(4);
        }
    }
    ASSERT_NE(pipeline, "") << "README shows no pipeline to gio trash";
    if (!HaveTool("man")) GTEST_SKIP() << "man is not installed";
    const CRun page = RunShell("MANWIDTH=250 man -E UTF-8 -l '" + kSource + "/cli/twinfind-cli.1'");
    ASSERT_EQ(page.nExit, 0) << page.err;
    bool bShown = false;
    std::istringstream lines(page.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find_first_not_of(' ');
        bShown = bShown || (at != std::string::npos && line.substr(at) == pipeline);
    }
    EXPECT_TRUE(bShown) << pipeline;
}

// Both pages carry the version the programs show, and the date of the changelog's entry.
TEST(ManPageTest, HeaderNamesTheVersionAndTheChangelogDate) {
    const CRun version = RunShell("'" TWINFIND_CLI_PATH "' --version");
    const std::string number = version.out.substr(version.out.rfind(' ') + 1);  // "2.0.0.1\n"
    for (const char* path : {"/cli/twinfind-cli.1", "/app/twinfind.1"}) {
        const std::string source = Slurp(kSource + path);
        EXPECT_NE(source.find("\"Twinfind " + number.substr(0, number.size() - 1) + "\""), std::string::npos) << path;
    }
    // " -- Maker <address>  Wed, 16 Dec 2026 06:00:00 +0000" closes the newest entry.
    const std::string changelog = Slurp(kSource + "/packaging/changelog");
    const size_t at = changelog.find("\n -- ");
    ASSERT_NE(at, std::string::npos);
    std::istringstream trailer(changelog.substr(changelog.find(">  ", at) + 3));
    std::string weekday, month;
    int nDay = 0, nYear = 0;
    trailer >> weekday >> nDay >> month >> nYear;
    const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const size_t nMonth = months.find(month) / 3 + 1;
    ASSERT_GT(nYear, 2000) << changelog.substr(at, 80);
    char szDate[48];
    std::snprintf(szDate, sizeof szDate, "%04d-%02zu-%02d", nYear, nMonth, nDay);
    for (const char* path : {"/cli/twinfind-cli.1", "/app/twinfind.1"}) {
        const std::string source = Slurp(kSource + path);
        const std::string th =
            source.substr(source.find(".TH "), source.find('\n', source.find(".TH ")) - source.find(".TH "));
        EXPECT_NE(th.find(std::string("\"") + szDate + "\""), std::string::npos) << path << ": " << th;
    }
}

// ---- the icons -----------------------------------------------------------------------

// Each hicolor size is a PNG of that many pixels each way.
TEST(IconTest, EverySizeHasItsPixels) {
    std::istringstream sizes(TWINFIND_ICON_SIZES);
    std::vector<int> seen;
    for (int n; sizes >> n;) {
        seen.push_back(n);
        const std::string png =
            Slurp(std::string(TWINFIND_ICON_DIR) + "/" + std::to_string(n) + "x" + std::to_string(n) + "/twinfind.png");
        ASSERT_GE(png.size(), 24u) << n;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << n;
        auto be32 = [&png](size_t at) {
            return std::uint32_t(std::uint8_t(png[at])) << 24 | std::uint32_t(std::uint8_t(png[at + 1])) << 16 |
                   std::uint32_t(std::uint8_t(png[at + 2])) << 8 | std::uint32_t(std::uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), std::uint32_t(n)) << "width";
        EXPECT_EQ(be32(20), std::uint32_t(n)) << "height";
    }
    EXPECT_EQ(seen.front(), 16);
    EXPECT_EQ(seen.back(), 256);
}

// The scalable icon keeps the 32-pixel design's grid, and a renderer draws it.
TEST(IconTest, ScalableIconIsAnSvgOnThe32PixelGrid) {
    const std::string svgPath = std::string(TWINFIND_ICON_DIR) + "/twinfind.svg";
    const std::string svg = Slurp(svgPath);
    ASSERT_FALSE(svg.empty()) << svgPath;
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
    if (!HaveTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
    CTempTree outputs;
    const std::string png = outputs.Path("icon.png");
    const CRun run = RunShell("rsvg-convert --width 64 --height 64 '" + svgPath + "' --output '" + png + "'");
    EXPECT_EQ(run.nExit, 0) << run.err;
    EXPECT_EQ(Slurp(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// ---- the licence terms ---------------------------------------------------------------

// Words of a text, one space between them; a Debian paragraph mark " ." is no word.
std::string Words(const std::string& text) {
    std::istringstream in(text);
    std::string words, word;
    while (in >> word) {
        if (word == ".") continue;
        if (!words.empty()) words += ' ';
        words += word;
    }
    return words;
}

// The stanzas of a Debian control-style file, each as its fields; a continuation line
// (leading space) is kept in its field, with its newline.
std::vector<std::map<std::string, std::string>> Stanzas(const std::string& text) {
    std::vector<std::map<std::string, std::string>> stanzas(1);
    std::istringstream in(text);
    std::string line, field;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!stanzas.back().empty()) stanzas.emplace_back();
        } else if (line[0] == ' ') {
            stanzas.back()[field] += "\n" + line;
        } else {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) {
                ADD_FAILURE() << "no field: " << line;
                continue;
            }
            field = line.substr(0, colon);
            stanzas.back()[field] = line.substr(colon + 1 + (line.size() > colon + 1 && line[colon + 1] == ' '));
        }
    }
    if (stanzas.back().empty()) stanzas.pop_back();
    return stanzas;
}

TEST(LicenceTest, CopyrightFileMetainfoAndAboutBoxGrantTheSameTerms) {
    std::vector<std::map<std::string, std::string>> stanzas = Stanzas(Slurp(kSource + "/packaging/copyright"));
    ASSERT_GE(stanzas.size(), 3u);
    // Machine-readable: the header, the files with their licence's short name, and that
    // licence's full text in a stanza of its own.
    EXPECT_EQ(stanzas[0]["Format"], "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(stanzas[1]["Files"], "*");
    EXPECT_EQ(stanzas[1]["Copyright"], OWNERSHIP_YEARS " " MAKER_NAME);
    const std::string shortName = stanzas[1]["License"];
    ASSERT_EQ(shortName.rfind("LicenseRef-", 0), 0u) << shortName;
    ASSERT_EQ(shortName.find_first_of(" \n"), std::string::npos) << "no text in the files' stanza";
    std::string terms;
    for (const auto& stanza : stanzas) {
        auto it = stanza.find("License");
        if (stanza.count("Files") == 0 && it != stanza.end() && it->second.rfind(shortName + "\n", 0) == 0) {
            terms = Words(it->second.substr(shortName.size()));
        }
    }
    ASSERT_FALSE(terms.empty()) << "no stand-alone License stanza with the text of " << shortName;
    // The About box's grant, word for word, then every other right reserved; its owner.
    EXPECT_NE(terms.find(Words(ABOUT_GRANT_TEXT) + " All other rights are reserved."), std::string::npos) << terms;
    EXPECT_NE(terms.find("Copyright (C) " OWNERSHIP_YEARS " " MAKER_NAME), std::string::npos) << terms;
    EXPECT_NE(terms.find(Words(ABOUT_WARRANTY_TEXT)), std::string::npos) << terms;
    EXPECT_NE(terms.find(Words(ABOUT_LIABILITY_TEXT)), std::string::npos) << terms;
    EXPECT_NE(Words(ABOUT_GRANT_TEXT).find("Free of charge"), std::string::npos);
    // The metainfo names the same licence.
    EXPECT_NE(Slurp(TWINFIND_METAINFO).find("<project_license>" + shortName + "</project_license>"), std::string::npos);
}

}  // namespace
