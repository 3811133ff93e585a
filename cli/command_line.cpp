/*
 * Turns argv into a CCommandLine and holds the usage and help texts. ParseCommandLine walks the
 * arguments once, left to right, and sends a path to the path list and an option to
 * TakeShortFlags, TakeValue or TakeLongFlag. Both flag readers search the table kFlags, whose rows
 * lead to the bool to set. The helpers answer with a CUsageError, where an empty reason means
 * success; the first real reason ends the reading and leaves rLine partly filled. What depends on
 * several options together, the -n floor and the order of the two size limits, is settled after
 * the loop.
 */
#include "cli/command_line.h"

#include <cstring>

// The bracket holds the short letters of kFlags except h and v.
const char kUsage[] = "usage: twinfind-cli [-01fjnrS] [OPTION]... [--] PATH...\n";
// This text is not built from kFlags or ValuedOption, so an option added there has to be described
// here by hand.
const char kHelp[] =
    "Finds the files with identical content under the folders given and prints each\n"
    "group of them, one path a line, with an empty line after each group.\n"
    "\n"
    "Output:\n"
    "  -0, --null        end each path with a NUL byte instead of a newline, and each\n"
    "                    group with one more NUL byte (for names holding newlines)\n"
    "  -f, --omit-first  leave out the first file of each group: what Auto Select\n"
    "                    marks, which also leaves unmarked a file that may be the first\n"
    "                    seen through a view (another device, either on FUSE, an\n"
    "                    overlay or a share this machine serves); a group with nothing\n"
    "                    marked is left out\n"
    "  -S, --size        start each group with a line giving the size of each file:\n"
    "                    \"N bytes each:\"\n"
    "  -j, --json        write one JSON document instead: each group's size and paths,\n"
    "                    then the four counters and the bytes freed (see the manual\n"
    "                    page for names that are not UTF-8)\n"
    "      --summary     write the four counters, the bytes that deleting all but one\n"
    "                    file of each group would free, and the final status to stderr;\n"
    "                    with --trash, also the files and bytes moved to the trash\n"
    "      --progress    write the status lines to stderr as they change\n"
    "\n"
    "Which files:\n"
    "      --min-size SIZE  only files of at least SIZE bytes; SIZE may end in K, M or\n"
    "                       G (powers of 1024)\n"
    "      --max-size SIZE  only files of at most SIZE bytes\n"
    "  -n, --no-empty    leave out empty files\n"
    "      --hidden      include files whose names begin with a dot\n"
    "      --exclude PATTERN\n"
    "                    leave out each file or folder below a path whose name, path\n"
    "                    below that path or whole path matches the shell PATTERN (\"*\"\n"
    "                    and \"?\" match no \"/\"); a folder left out is not entered.\n"
    "                    May be given again\n"
    "  -1, --one-file-system\n"
    "                    enter no folder on another file system than its path's\n"
    "  -r, --recurse     accepted for other tools' habits: folders are always searched\n"
    "                    to the bottom\n"
    "\n"
    "Removing:\n"
    "      --trash       then move every file but the first of each group to the\n"
    "                    trash, each only when the group's first file is shown on the\n"
    "                    disk, just then, to hold the same bytes (see below)\n"
    "\n"
    "  -h, --help        show this help and exit\n"
    "  -v, --version     show the version and exit\n"
    "      --            end of the options: every argument after it is a path\n"
    "\n"
    "Short options combine (-0f). An option's value follows it as the next argument or\n"
    "after \"=\" (--min-size=1M). Hidden files are left out unless --hidden is given;\n"
    "hidden folders are searched. The first file of a group is the one found first, in\n"
    "the order of the paths given.\n"
    "Trash folders are not searched, and each is named on stderr: the user's, those at\n"
    "a mount's top, any of a trash's shape (Trash, .Trash or .Trash-N holding files\n"
    "and info), and $RECYCLE.BIN, RECYCLER, RECYCLED and .Trashes at any level (in\n"
    "any case where the file system ignores case). Nor are the kernel's pseudo file\n"
    "systems (/proc, /sys).\n"
    "\n"
    "--trash is the safe way for scripts to remove the extra copies: each file is proven\n"
    "again just before it goes (its group's first file still there, another file, the\n"
    "same bytes) and checked right after; a move that cost that copy is undone. Each\n"
    "file that stays or comes back is named on stderr with its reason: \"kept back\",\n"
    "\"not moved\", \"put back\" or \"left in the trash\". A file no longer there is\n"
    "passed over. When the output cannot be written, nothing is moved.\n"
    "Ctrl-C (SIGINT), SIGTERM or SIGHUP finishes the file in hand (its proof, move, check\n"
    "and any put-back), then stops before the next, reports as usual and exits with 128 +\n"
    "the signal's number (130 for Ctrl-C); during the search, nothing is moved then.\n"
    "\n"
    "Exit status: 0 when every path was searched and the output written; 1 when a path\n"
    "given could not be searched (it does not exist, is no folder, cannot be read, lies\n"
    "on a pseudo file system or in a trash folder), the output could not be written, or\n"
    "--trash left a file in place or put one back; 2 for bad usage; 128 + N when signal N\n"
    "stopped --trash.\n";

// *pn is written only on success, so a refused text leaves the caller's value alone. "1M" gives n
// = 1 and a shift of 20, hence 1048576.
bool ParseSize(const char* psz, std::uint64_t* pn) {
    std::uint64_t n = 0;
    const char* p = psz;
    // At least one digit must come first, which refuses an empty text, a sign and a leading blank.
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const std::uint64_t nDigit = static_cast<std::uint64_t>(*p - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With n =
        // 1844674407370955161 a next digit 5 gives exactly UINT64_MAX and passes; a 6 lowers the
        // bound to 1844674407370955160 and is refused.
        if (n > (UINT64_MAX - nDigit) / 10) return false;
        n = n * 10 + nDigit;
    }
    unsigned nShift = 0;
    switch (*p) {
    case '\0': break;
    case 'K':
    case 'k': nShift = 10; break;
    case 'M':
    case 'm': nShift = 20; break;
    case 'G':
    case 'g': nShift = 30; break;
    default: return false;
    }
    // Nothing may follow the suffix, so "1KB" is refused. *p is tested first because p[1] would
    // lie beyond the terminator of a plain number.
    if (*p && p[1]) return false;
    // The shift would drop high bits unnoticed: "17179869184G" is 2^34 times 2^30, one more than
    // 64 bits hold, and 2^34 is just above UINT64_MAX >> 30.
    if (nShift && n > (UINT64_MAX >> nShift)) return false;
    *pn = n << nShift;
    return true;
}

namespace {

// The options that take a value, by long name.
enum class Valued { None, MinSize, MaxSize, Exclude };

// The name comes with its length because in "--min-size=1M" it ends at the "=", not at a NUL.
Valued ValuedOption(const char* pszName, std::size_t nName) {
    // The lengths must agree too: strncmp over nName characters alone would take "--min" for
    // "--min-size".
    auto is = [&](const char* psz) { return std::strlen(psz) == nName && std::strncmp(psz, pszName, nName) == 0; };
    if (is("--min-size")) return Valued::MinSize;
    if (is("--max-size")) return Valued::MaxSize;
    if (is("--exclude")) return Valued::Exclude;
    return Valued::None;
}

// Callers pass false where the reason already says what is wrong with an option's value, so that
// the usage line does not follow it.
CUsageError Bad(std::string reason, bool bShowUsage = true) { return {std::move(reason), bShowUsage}; }

// A valued option's value: "" when it was taken well.
CUsageError TakeValue(Valued option, const std::string& name, const char* pszValue, CCommandLine& rLine) {
    CListingChoices& listing = rLine.run.listing;
    if (option == Valued::Exclude) {
        // "--exclude=" arrives here with an empty value.
        if (!*pszValue) return Bad(name + " needs a pattern", false);
        listing.excludes.emplace_back(pszValue);
        return {};
    }
    // Patterns add up, but a size given twice replaces the earlier one. The limit is assigned only
    // once the text has parsed.
    std::uint64_t n = 0;
    if (!ParseSize(pszValue, &n))
        return Bad(name + ": not a size: \"" + pszValue + "\" (bytes, or a number ending in K, M or G)", false);
    (option == Valued::MinSize ? listing.nMinSize : listing.nMaxSize) = n;
    return {};
}

// The options without a value: short letter (0 for none), long name, and the field it
// sets (nullptr: accepted, changes nothing).
struct CFlag {
    // A 0 here can match no typed letter, because TakeShortFlags stops at the argument's NUL
    // before comparing it.
    char cShort;
    const char* pszLong;
    // A function rather than a member pointer, since the fields lie at different depths: some in
    // CCommandLine itself, others in style or run.listing.
    bool* (*field)(CCommandLine&);
};
// Letters and long names must each be unique: for a repeated one TakeShortFlags would use the last
// row and TakeLongFlag the first.
const CFlag kFlags[] = {
    {'0', "--null", [](CCommandLine& l) { return &l.style.bNull; }},
    {'f', "--omit-first", [](CCommandLine& l) { return &l.style.bOmitFirst; }},
    {'S', "--size", [](CCommandLine& l) { return &l.style.bSize; }},
    {'j', "--json", [](CCommandLine& l) { return &l.style.bJson; }},
    {0, "--summary", [](CCommandLine& l) { return &l.style.bSummary; }},
    {0, "--progress", [](CCommandLine& l) { return &l.bProgress; }},
    {'n', "--no-empty", [](CCommandLine& l) { return &l.bNoEmpty; }},
    {0, "--hidden", [](CCommandLine& l) { return &l.run.listing.bHidden; }},
    {'1', "--one-file-system", [](CCommandLine& l) { return &l.run.listing.bOneFileSystem; }},
    {'r', "--recurse", nullptr},  // the search always descends
    {0, "--trash", [](CCommandLine& l) { return &l.bTrash; }},
    {'h', "--help", [](CCommandLine& l) { return &l.bHelp; }},
    {'v', "--version", [](CCommandLine& l) { return &l.bVersion; }},
};

// Flags are only ever switched on, so repeating one changes nothing and no later option takes it
// back.
void Set(const CFlag& flag, CCommandLine& rLine) {
    if (flag.field) *flag.field(rLine) = true;
}

// Compares the whole argument, so neither a shortened name nor a flag with a value, such as
// "--null=1", is accepted.
bool TakeLongFlag(const char* arg, CCommandLine& rLine) {
    for (const CFlag& flag : kFlags) {
        if (std::strcmp(arg, flag.pszLong) != 0) continue;
        Set(flag, rLine);
        return true;
    }
    return false;
}

// Short options, alone or combined: -0f is -0 -f.
CUsageError TakeShortFlags(const char* arg, CCommandLine& rLine) {
    // The caller has made sure that a character other than "-" follows the dash. Letters take
    // effect as they are read: "-0x" sets bNull and then fails on x.
    for (const char* p = arg + 1; *p; ++p) {
        const CFlag* pFlag = nullptr;
        for (const CFlag& flag : kFlags) {
            if (flag.cShort == *p) pFlag = &flag;
        }
        if (!pFlag) return Bad(std::string("unknown option -") + *p);
        Set(*pFlag, rLine);
    }
    return {};
}

}  // namespace

// Paths and options may be mixed in any order until "--".
CUsageError ParseCommandLine(int argc, char** argv, CCommandLine& rLine) {
    bool bOptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" is a path, as it is to most tools; it names a folder "-" here.
        const bool bOption = !bOptionsEnded && arg[0] == '-' && arg[1] != '\0';
        if (!bOption) {
            // The engine would read "" as the root folder and search the whole system.
            if (arg[0] == '\0') return Bad("an empty path names no folder");
            // Keeps the pointer, not a copy, so argv must outlive rLine.
            rLine.paths.push_back(arg);
            continue;
        }
        // Only the first "--" gets here; after it bOption is false, and a second one is taken as a
        // path.
        if (std::strcmp(arg, "--") == 0) {
            bOptionsEnded = true;
            continue;
        }
        if (arg[1] != '-') {
            if (CUsageError error = TakeShortFlags(arg, rLine); !error.strReason.empty()) return error;
            continue;
        }
        // The first "=" splits the argument, so "--exclude=a=b" has the value "a=b".
        const char* pszEquals = std::strchr(arg, '=');
        const std::size_t nName = pszEquals ? static_cast<std::size_t>(pszEquals - arg) : std::strlen(arg);
        if (const Valued option = ValuedOption(arg, nName); option != Valued::None) {
            const std::string name(arg, nName);
            // This test keeps argv[++i] below from reaching the end of the arguments.
            if (!pszEquals && i + 1 >= argc) return Bad(name + " needs a value", false);
            // Without "=", the next argument is consumed whatever it looks like: "--exclude
            // --trash" excludes the pattern "--trash" and does not set bTrash.
            CUsageError error = TakeValue(option, name, pszEquals ? pszEquals + 1 : argv[++i], rLine);
            if (!error.strReason.empty()) return error;
            continue;
        }
        if (!TakeLongFlag(arg, rLine)) return Bad(std::string("unknown option ") + arg);
    }
    CListingChoices& listing = rLine.run.listing;
    // Waits for the end of the loop so that -n works before or after --min-size. It only raises a
    // zero minimum: with --min-size 10 the limit stays 10.
    if (rLine.bNoEmpty && listing.nMinSize == 0) listing.nMinSize = 1;
    // Equal limits pass and ask for one exact size. -n with --max-size 0 ends here, as 1 is above
    // 0.
    if (listing.nMinSize > listing.nMaxSize) return Bad("--min-size is above --max-size: no file can be found", false);
    return {};
}
