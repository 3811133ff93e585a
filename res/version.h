// The version record: numbers, flags and the one string table, as data.
#pragma once
#include <cstdint>

// Operating system and file type codes of the record.
constexpr std::uint32_t VOS__WINDOWS32 = 0x00000004;
constexpr std::uint32_t VFT_APP = 0x00000001;

struct VersionString {
    const char* key;
    const char* value;  // "" for an empty entry
};

struct VersionRecord {
    std::uint16_t fileVersion[4];
    std::uint16_t productVersion[4];
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint16_t language;  // of the string table and the translation
    std::uint16_t codePage;
    const VersionString* strings;
    int nStrings;
};

const VersionRecord& TwinfindVersionRecord();
// The value of one entry of the string table; null when there is no such entry.
const char* FindVersionString(const VersionRecord& record, const char* key);
