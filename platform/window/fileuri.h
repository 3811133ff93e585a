// file: URIs and text/uri-list, both ways, on the exact bytes of paths: a name with
// spaces, '%', newlines or bytes that are not UTF-8 comes back as the same bytes.
// Raises no notifications.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/cstring.h"

// "file:///..." with every byte outside the URI path set percent-encoded. A relative
// path is taken from the current directory first. Empty for an empty path.
CString FileUriFromPath(const CString& path);

// The path of a local file: URI (no host, "localhost" or this machine's name). False,
// leaving path alone, for other schemes, other hosts and malformed escapes.
bool PathFromFileUri(const CString& uri, CString& path);

// text/uri-list: one file: URI per path, each line ending in CR LF.
CString UriListFromPaths(const std::vector<CString>& paths);

// The local paths of a text/uri-list, in order; comment lines, blank lines and URIs that
// name no local file are skipped. Lines may end in CR LF or LF alone.
std::vector<CString> LocalPathsFromUriList(const char* pData, std::size_t nBytes);
