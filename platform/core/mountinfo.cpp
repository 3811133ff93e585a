// The mount table over /proc/self/mountinfo. In: its lines. Out: one entry a line.
// Dropped: lines of another shape.
#include "platform/core/mountinfo.h"

#include <stdio.h>
#include <stdlib.h>

#include <string_view>

namespace {

// One field, its octal escapes (\040 for a space) undone.
std::string Unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound leaves room for all three digits, and a first digit of at most 3 keeps the
        // value within one byte (\377 is 255). \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::vector<CMountEntry> ReadMountTable() {
    std::vector<CMountEntry> table;
    FILE* pFile = fopen("/proc/self/mountinfo", "re");
    if (!pFile) return table;
    // getline allocates this buffer, grows it as needed and reuses it for each line, so it is
    // freed once, after the loop.
    char* pLine = nullptr;
    std::size_t nLine = 0;
    while (getline(&pLine, &nLine, pFile) > 0) {
        const std::string_view line(pLine);
        // These views point into pLine and hold only until the next getline; the entry keeps
        // copies.
        std::vector<std::string_view> fields;
        for (std::size_t at = 0; at < line.size();) {
            // Splitting comes before unescaping, so an escaped space inside a path does not split
            // it.
            std::size_t end = line.find_first_of(" \n", at);
            if (end == std::string_view::npos) end = line.size();
            fields.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        // id parent major:minor root mountpoint options [optional...] - type source super
        std::size_t nDash = 6;
        while (nDash < fields.size() && fields[nDash] != "-") ++nDash;
        // Also drops a line with no "-", where nDash has run to the end. Without optional fields
        // the dash is at 6, so type and source need at least 9 fields.
        if (fields.size() < 5 || nDash + 2 >= fields.size()) continue;
        CMountEntry entry;
        unsigned nMajor = 0, nMinor = 0;
        // sscanf needs a terminated string, which a view into the line is not.
        if (sscanf(std::string(fields[2]).c_str(), "%u:%u", &nMajor, &nMinor) != 2) continue;
        entry.nMajor = nMajor;
        entry.nMinor = nMinor;
        entry.strMountPoint = Unescaped(fields[4]);
        entry.strType = Unescaped(fields[nDash + 1]);
        entry.strSource = Unescaped(fields[nDash + 2]);
        if (nDash + 3 < fields.size()) entry.strSuperOptions = Unescaped(fields[nDash + 3]);
        table.push_back(std::move(entry));
    }
    free(pLine);
    fclose(pFile);
    return table;
}
