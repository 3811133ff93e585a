// ShellExecute and WinHelp. Opening goes through GIO's default handler for a URI, which
// also takes the desktop portal's road inside a sandbox. Only a path or an http(s)
// address is ever handed on, so nothing from the caller can become a command line.
// Opening touches no file (touchedfiles.h): the program it starts acts later, on its own
// time, like any other program the user runs; nothing named now could cover what it does
// then, and a search never guards against other programs (it proves identity by reading
// bytes, and Delete proves each file again).
#include <errno.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "platform/core/pathjoin.h"
#include "platform/window/gcharptr.h"
#include "platform/shell/gioerror.h"
#include "platform/shell/shellapi.h"

namespace {

constexpr INT_PTR kLaunched = 42;  // any value above 32 means success

ShellExecuteHook& Hook() {
    static ShellExecuteHook hook;
    return hook;
}

HINSTANCE Result(INT_PTR v) { return reinterpret_cast<HINSTANCE>(v); }

struct GUriDeleter {
    void operator()(GUri* p) const { g_uri_unref(p); }
};

// RFC 3986 scheme: a letter, then letters, digits, '+', '-', '.', up to ':'.
// Returns the scheme's length, or 0 when the text does not start with one.
std::size_t SchemeLength(const char* psz) {
    if (!g_ascii_isalpha(psz[0])) return 0;
    std::size_t i = 1;
    while (g_ascii_isalnum(psz[i]) || psz[i] == '+' || psz[i] == '-' || psz[i] == '.') ++i;
    return psz[i] == ':' ? i : 0;
}

bool IsWebAddress(const char* psz, std::size_t nScheme) {
    const bool bWeb = (nScheme == 4 && g_ascii_strncasecmp(psz, "http", 4) == 0) ||
                      (nScheme == 5 && g_ascii_strncasecmp(psz, "https", 5) == 0);
    if (!bWeb) return false;
    // Only the characters RFC 3986 allows; GLib's parser lets blanks and controls through.
    for (const char* p = psz; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c)) return false;
    }
    // And a host to go to.
    const std::unique_ptr<GUri, GUriDeleter> pUri(g_uri_parse(psz, G_URI_FLAGS_NONE, nullptr));
    if (!pUri) return false;
    const char* pszHost = g_uri_get_host(pUri.get());
    return pszHost && *pszHost;
}

INT_PTR StatError(int nErrno) {
    switch (nErrno) {
    case ENOTDIR: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    default: return SE_ERR_FNF;
    }
}

INT_PTR Launch(const CString& uri) {
    GError* pFailure = nullptr;
    if (g_app_info_launch_default_for_uri(uri.GetString(), nullptr, &pFailure)) return kLaunched;
    const GErrorPtr pError(pFailure);
    return GioErrorCode(pError.get(), {SE_ERR_FNF, SE_ERR_ACCESSDENIED, SE_ERR_NOASSOC});
}

}  // namespace

void SetShellExecuteHook(ShellExecuteHook hook) { Hook() = std::move(hook); }

HINSTANCE ShellExecute(HWND, LPCSTR lpVerb, LPCSTR lpFile, LPCSTR, LPCSTR lpDirectory, int nShowCmd) {
    const CString verb(lpVerb ? lpVerb : "");
    if (!verb.IsEmpty() && g_ascii_strcasecmp(verb, "open") != 0) return Result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile) return Result(SE_ERR_FNF);

    CString target;  // the full path or the address
    CString uri;
    const std::size_t nScheme = lpFile[0] == '/' ? 0 : SchemeLength(lpFile);
    if (nScheme) {
        if (!IsWebAddress(lpFile, nScheme)) return Result(SE_ERR_NOASSOC);
        target = lpFile;
        uri = target;
    } else {
        if (lpFile[0] == '/') {
            target = lpFile;
        } else {
            const GCharPtr cwd(g_get_current_dir());
            CString base = lpDirectory && *lpDirectory ? CString(lpDirectory) : CString();
            if (base.IsEmpty())
                base = cwd.get();
            else if (base[0] != '/')
                base = JoinPath(CString(cwd.get()), base.GetString());
            target = JoinPath(base, lpFile);
        }
        struct stat st;
        if (stat(target.GetString(), &st) != 0) return Result(StatError(errno));
        GCharPtr fileUri(g_filename_to_uri(target.GetString(), nullptr, nullptr));
        if (!fileUri) return Result(SE_ERR_FNF);
        uri = fileUri.get();
    }

    if (Hook()) return Result(Hook()(verb, target, nShowCmd));
    return Result(Launch(uri));
}

BOOL WinHelp(HWND, LPCSTR, UINT, ULONG_PTR) { return TRUE; }
