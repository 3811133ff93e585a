// URI conversions through GLib, which escapes and unescapes bytes without decoding them.
#include "platform/window/fileuri.h"

#include <glib.h>

#include <cstring>

#include "platform/core/pathjoin.h"
#include "platform/window/gcharptr.h"

namespace {

bool IsLocalHost(const char* pszHost) {
    if (!pszHost || !*pszHost) return true;
    if (g_ascii_strcasecmp(pszHost, "localhost") == 0) return true;
    return g_ascii_strcasecmp(pszHost, g_get_host_name()) == 0;
}

}  // namespace

CString FileUriFromPath(const CString& path) {
    if (path.IsEmpty()) return CString();
    CString absolute = path;
    if (path[0] != '/') {
        GCharPtr cwd(g_get_current_dir());
        absolute = JoinPath(CString(cwd.get()), path.GetString());
    }
    GCharPtr uri(g_filename_to_uri(absolute.GetString(), nullptr, nullptr));
    return uri ? CString(uri.get()) : CString();
}

bool PathFromFileUri(const CString& uri, CString& path) {
    // g_filename_from_uri takes only file: URIs and refuses escaped '/' and NUL.
    char* pszHost = nullptr;
    GCharPtr file(g_filename_from_uri(uri.GetString(), &pszHost, nullptr));
    GCharPtr host(pszHost);
    if (!file || !IsLocalHost(host.get())) return false;
    path = CString(file.get());
    return true;
}

CString UriListFromPaths(const std::vector<CString>& paths) {
    CString list;
    for (const CString& p : paths) {
        const CString uri = FileUriFromPath(p);
        if (uri.IsEmpty()) continue;
        list += uri;
        list += "\r\n";
    }
    return list;
}

std::vector<CString> LocalPathsFromUriList(const char* pData, std::size_t nBytes) {
    std::vector<CString> paths;
    std::size_t i = 0;
    while (pData && i < nBytes) {
        std::size_t end = i;
        while (end < nBytes && pData[end] != '\n') ++end;
        std::size_t last = end;
        // Trailing CR and blanks are no part of a URI: spaces inside one are escaped.
        while (last > i && (pData[last - 1] == '\r' || pData[last - 1] == ' ' || pData[last - 1] == '\t')) --last;
        std::size_t first = i;
        while (first < last && (pData[first] == ' ' || pData[first] == '\t')) ++first;
        // A NUL inside a line would cut the URI short and name some other file.
        if (first < last && pData[first] != '#' && !std::memchr(pData + first, 0, last - first)) {
            CString path;
            if (PathFromFileUri(CString(pData + first, int(last - first)), path)) paths.push_back(path);
        }
        i = end + 1;
    }
    return paths;
}
