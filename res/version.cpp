// The version record of the program as data. In: nothing. Out: the record's numbers and
// its one string table (language 0x0409, code page 1200). Dropped: nothing.
#include "res/version.h"

#include <cstring>

#include "res/maker.h"

namespace {

const VersionString kStrings[] = {
    {"Comments", ""},
    {"CompanyName", ""},
    {"FileDescription", "TWINFIND MFC Application"},
    {"FileVersion", "2, 0, 0, 1"},
    {"InternalName", "TWINFIND"},
    {"LegalCopyright", "Copyright (C) " OWNERSHIP_YEARS},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "TWINFIND.EXE"},
    {"PrivateBuild", ""},
    {"ProductName", "TWINFIND Application"},
    {"ProductVersion", "2, 0, 0, 1"},
    {"SpecialBuild", ""},
};

const VersionRecord kRecord = {
    {2, 0, 0, 1},
    {2, 0, 0, 1},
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

const char* FindVersionString(const VersionRecord& record, const char* key) {
    for (int i = 0; i < record.nStrings; ++i) {
        if (std::strcmp(record.strings[i].key, key) == 0) return record.strings[i].value;
    }
    return nullptr;
}
