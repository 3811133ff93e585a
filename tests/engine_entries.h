// Test helper: file entries made by hand, for the size index without a scan.
#pragma once
#include <cstdint>
#include <string>

#include "engine/file_entry.h"

// A file entry named name in folder "dir", of nBytes bytes as a listing reports them.
inline CFileEntry* NewFile(const std::string& name, std::uint64_t nBytes) {
    auto* p = new CFileEntry;
    p->m_strName = name.c_str();
    p->m_strDirectory = "dir";
    CFileSize size = CFileSize::FromHalves(static_cast<DWORD>(nBytes >> 32), static_cast<DWORD>(nBytes));
    p->m_nSizeLow = size.nLow;
    p->m_nSizeHigh = size.nHigh;
    return p;
}
