// The version record of the program as data. In: nothing. Out: the record's numbers and
// its one string table (language 0x0409, code page 1200). Dropped: nothing.
#include "res/version.h"

#include <cstring>

#include "res/maker.h"
#include "twinfind_version.h"

namespace {

// Empty entries stay in the table on purpose: looking up "Comments" gives "", while a key that is
// not listed gives null.
const VersionString kStrings[] = {
    {"Comments", ""},
    {"CompanyName", ""},
    {"FileDescription", "TWINFIND MFC Application"},
    {"FileVersion", TWINFIND_VERSION_COMMAS},
    {"InternalName", "TWINFIND"},
    {"LegalCopyright", "Copyright (C) " OWNERSHIP_YEARS},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "TWINFIND.EXE"},
    {"PrivateBuild", ""},
    {"ProductName", "TWINFIND Application"},
    {"ProductVersion", TWINFIND_VERSION_COMMAS},
    {"SpecialBuild", ""},
};

// The file and product versions take the same four numbers, and the string table takes its version
// from the same header. The count is computed from the array, so a new entry needs no second edit.
const VersionRecord kRecord = {
    {TWINFIND_VERSION_MAJOR, TWINFIND_VERSION_MINOR, TWINFIND_VERSION_PATCH, TWINFIND_VERSION_TWEAK},
    {TWINFIND_VERSION_MAJOR, TWINFIND_VERSION_MINOR, TWINFIND_VERSION_PATCH, TWINFIND_VERSION_TWEAK},
    0x3F,
    0,
    VOS__WINDOWS32,
    VFT_APP,
    0,
    0x0409,
    1200,
    kStrings,
    int(sizeof(kStrings) / sizeof(kStrings[0])),
};

}  // namespace

const VersionRecord& TwinfindVersionRecord() { return kRecord; }

// Compares whole keys and their case: "CompanyName" is found, "companyname" is not. The result
// points into the record's own table, so the caller must not free it and must check for null.
const char* FindVersionString(const VersionRecord& record, const char* key) {
    for (int i = 0; i < record.nStrings; ++i) {
        if (std::strcmp(record.strings[i].key, key) == 0) return record.strings[i].value;
    }
    return nullptr;
}
