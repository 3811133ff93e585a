// Registry keys as presence tests on the configuration folder. Each name is matched
// against the folder's actual entries without regard to case; several entries may match
// ("Vendor" and "vendor"), and the key is present when any road through them ends well.
#include "platform/shell/registry.h"

#include <dirent.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/live_handles.h"
#include "platform/core/pathjoin.h"
#include "platform/window/gcharptr.h"

struct HKEY__ {
    std::vector<CString> path;  // components under HKEY_CURRENT_USER
};

namespace {

CLiveHandles<HKEY>& Keys() {
    static CLiveHandles<HKEY> keys;
    return keys;
}

bool IsPredefined(HKEY h) {
    return h == HKEY_CLASSES_ROOT || h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE || h == HKEY_USERS;
}

// Unicode case folding where both names are UTF-8; ASCII folding of the bytes otherwise.
bool SameName(const char* a, const char* b) {
    if (g_utf8_validate(a, -1, nullptr) && g_utf8_validate(b, -1, nullptr)) {
        const GCharPtr fa(g_utf8_casefold(a, -1));
        const GCharPtr fb(g_utf8_casefold(b, -1));
        return std::strcmp(fa.get(), fb.get()) == 0;
    }
    return g_ascii_strcasecmp(a, b) == 0;
}

bool IsFolder(const CString& path) {
    struct stat st;
    return stat(path.GetString(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const CString& path) {
    struct stat st;
    return stat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode);
}

// Read per call, not cached: the environment is the truth.
CString ConfigHome() {
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    if (pszConfig && pszConfig[0] == '/') return CString(pszConfig);  // relative values are ignored
    const char* pszHome = std::getenv("HOME");
    if (!pszHome || !*pszHome) {
        const passwd* pw = getpwuid(getuid());
        pszHome = pw ? pw->pw_dir : nullptr;
    }
    return pszHome && *pszHome ? JoinPath(CString(pszHome), ".config") : CString();
}

// Entries of folder whose names match name.
std::vector<CString> Matches(const CString& folder, const CString& name) {
    std::vector<CString> found;
    DIR* pDir = opendir(folder.GetString());
    if (!pDir) return found;
    while (const dirent* e = readdir(pDir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (SameName(e->d_name, name)) found.push_back(JoinPath(folder, e->d_name));
    }
    closedir(pDir);
    return found;
}

bool Present(const CString& folder, const std::vector<CString>& names, std::size_t i) {
    if (i == names.size()) return IsFolder(folder);
    const bool bLast = i + 1 == names.size();
    for (const CString& entry : Matches(folder, names[i]))
        if (IsFolder(entry) && Present(entry, names, i + 1)) return true;
    if (bLast)
        for (const CString& entry : Matches(folder, names[i] + ".conf"))
            if (IsFile(entry)) return true;
    return false;
}

// Splits a backslash-separated key path; false for a component that could leave the folder.
bool SplitKey(const char* psz, std::vector<CString>& parts) {
    const char* p = psz;
    for (;;) {
        const char* pEnd = std::strchr(p, '\\');
        const CString part = pEnd ? CString(p, int(pEnd - p)) : CString(p);
        if (part.IsEmpty() || part == "." || part == ".." || std::strchr(part.GetString(), '/')) return false;
        parts.push_back(part);
        if (!pEnd) return true;
        p = pEnd + 1;
    }
}

HKEY NewKey(std::vector<CString> path) {
    HKEY h = new HKEY__{std::move(path)};
    Keys().Add(h);
    return h;
}

}  // namespace

LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, HKEY* phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    const bool bPredefined = IsPredefined(hKey);
    if (!bPredefined && !Keys().Contains(hKey)) return ERROR_INVALID_HANDLE;

    if (!lpSubKey || !*lpSubKey) {
        *phkResult = bPredefined ? hKey : NewKey(hKey->path);
        return ERROR_SUCCESS;
    }
    if (hKey != HKEY_CURRENT_USER && bPredefined) return ERROR_FILE_NOT_FOUND;

    std::vector<CString> path = bPredefined ? std::vector<CString>() : hKey->path;
    if (!SplitKey(lpSubKey, path)) return ERROR_FILE_NOT_FOUND;
    if (!SameName(path[0], "software")) return ERROR_FILE_NOT_FOUND;

    const CString root = ConfigHome();
    if (root.IsEmpty()) return ERROR_FILE_NOT_FOUND;
    const std::vector<CString> names(path.begin() + 1, path.end());
    if (!Present(root, names, 0)) return ERROR_FILE_NOT_FOUND;
    *phkResult = NewKey(std::move(path));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
    if (IsPredefined(hKey)) return ERROR_SUCCESS;
    if (!Keys().Remove(hKey)) return ERROR_INVALID_HANDLE;
    delete hKey;
    return ERROR_SUCCESS;
}
