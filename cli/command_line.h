// twinfind-cli's arguments: what is written, how the search goes, and the paths. The
// usage line and the help list every option; the manual page and README list the same
// set (a test compares them).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/run_context.h"

extern const char kUsage[];
extern const char kHelp[];

// How the groups are written.
struct COutputStyle {
    bool bNull = false;       // -0
    bool bOmitFirst = false;  // -f
    bool bSize = false;       // -S
    bool bSummary = false;    // --summary: the bytes a deletion would free
    bool bJson = false;       // -j: one JSON document instead of lines
};

struct CCommandLine {
    COutputStyle style;
    bool bProgress = false;
    bool bNoEmpty = false;  // -n: applied to run.listing once every option is read
    bool bTrash = false;
    bool bHelp = false;
    bool bVersion = false;
    CRunOptions run;
    std::vector<const char*> paths;
};

// Why the arguments are bad usage, and whether the usage line follows the reason.
struct CUsageError {
    std::string strReason;  // empty: none
    bool bShowUsage = true;
};

// Reads argv into rLine; a bad use ends the reading there.
CUsageError ParseCommandLine(int argc, char** argv, CCommandLine& rLine);

// A size as --min-size takes it: digits, then optionally K, M or G (powers of 1024, either
// case). False for anything else, or a size beyond 64 bits.
bool ParseSize(const char* psz, std::uint64_t* pn);
