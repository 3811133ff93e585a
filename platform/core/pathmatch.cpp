#include "platform/core/pathmatch.h"

#include <fnmatch.h>

// FNM_PATHNAME: a pattern's "*" stays inside one component, so "*.tmp" never reaches
// into a folder's files by their path. Ranges follow the process's locale: twinfind-cli
// never sets one, so the C locale compares bytes.
bool MatchesPattern(const char* pszText, const char* pszPattern) {
    return fnmatch(pszPattern, pszText, FNM_PATHNAME) == 0;
}
