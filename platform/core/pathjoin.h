// Joining a folder path and a name, the one way paths are joined: a separator goes between
// them unless the folder already ends with one ("/", or "dir/" as it was given), so no path
// reads "dir//name". Inline: a search joins a path for every file it finds.
// Raises no notifications.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

// Into a buffer the caller keeps.
inline void AppendJoinedPath(std::string& rOut, const char* pFolder, std::size_t nFolder, const char* pName,
                             std::size_t nName) {
    rOut.append(pFolder, nFolder);
    if (nFolder == 0 || pFolder[nFolder - 1] != PATH_SEPARATOR) rOut += PATH_SEPARATOR;
    rOut.append(pName, nName);
}
// As a new string.
inline CString JoinPath(const CString& folder, const char* pszName) {
    std::string path;
    AppendJoinedPath(path, folder.GetString(), static_cast<std::size_t>(folder.GetLength()), pszName,
                     std::strlen(pszName));
    return CString(path.c_str());
}
// As a new std::string, for paths kept as bytes in one.
inline std::string JoinPathString(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    AppendJoinedPath(path, folder.data(), folder.size(), name.data(), name.size());
    return path;
}
