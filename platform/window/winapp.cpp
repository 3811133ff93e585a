// The application object, its title and process start-up over QApplication.
#include "platform/window/winapp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <xcb/xcb.h>

#include "platform/window/resources.h"

namespace {
CWinApp* g_pApp = nullptr;
CString& Title() {
    static CString title;
    return title;
}
}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    g_pApp = this;
    if (lpszAppName) m_strTitle = lpszAppName;
}

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIconResource(nIDResource); }

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }

void AfxSetAppTitle(LPCTSTR lpszTitle) {
    Title() = lpszTitle ? lpszTitle : "";
    if (g_pApp) g_pApp->m_strTitle = Title();
}

const CString& AfxGetAppTitle() { return Title(); }

CString AppTitleFromPath(const char* pszPath) {
    if (!pszPath) return CString();
    const char* name = std::strrchr(pszPath, '/');
    name = name ? name + 1 : pszPath;
    const char* dot = std::strrchr(name, '.');
    const int n = dot && dot != name ? int(dot - name) : int(std::strlen(name));
    return CString(name, n);
}

int WindowSystemArgCount(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return i;
    }
    return argc;
}

std::vector<CString> ProgramArguments(int nLeft, char** argv, int nSplit, int argc) {
    std::vector<CString> arguments;
    for (int i = 1; i < nLeft; ++i) arguments.emplace_back(argv[i]);
    for (int i = nSplit + 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

namespace {

const char* Env(const char* pszName) {
    const char* v = std::getenv(pszName);
    return v && *v ? v : nullptr;
}

// The value of a window-system option ("-platform x", also spelt "--platform x") among
// argv[1 .. nSplit), as Qt reads it; null when absent.
const char* OptionValue(int nSplit, char** argv, const char* pszOption) {
    const char* value = nullptr;
    for (int i = 1; i + 1 < nSplit; ++i) {
        const char* a = argv[i];
        if (a[0] == '-' && a[1] == '-') ++a;
        if (std::strcmp(a, pszOption) == 0) value = argv[++i];
    }
    return value;
}

// The platforms Qt tries, in order: the option, the variable, else its own default,
// which puts Wayland first in a Wayland session other than GNOME's.
std::vector<std::string> PlatformsAsked(int nSplit, char** argv) {
    const char* asked = OptionValue(nSplit, argv, "-platform");
    if (!asked) asked = Env("QT_QPA_PLATFORM");
    std::string list;
    if (asked) {
        list = asked;
    } else {
        const char* session = Env("XDG_SESSION_TYPE");
        const bool bWayland = Env("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0);
        const std::string desktops = QByteArray(Env("XDG_CURRENT_DESKTOP")).toLower().toStdString() + ":" +
                                     QByteArray(Env("XDG_SESSION_DESKTOP")).toLower().toStdString();
        list = bWayland && desktops.find("gnome") == std::string::npos ? "wayland;xcb" : "xcb";
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        // "name:option=value" gives options to the platform.
        const std::string entry = list.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

bool XServerAnswers(const char* pszDisplay) {
    xcb_connection_t* c = xcb_connect(pszDisplay, nullptr);
    const bool bOk = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return bOk;
}

bool WaylandPluginInstalled() {
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !dir.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

}  // namespace

BOOL AfxCanOpenDisplay(int argc, char** argv, CString& strMessage) {
    const int nSplit = WindowSystemArgCount(argc, argv);
    const char* display = OptionValue(nSplit, argv, "-display");
    if (!display) display = Env("DISPLAY");
    bool bTriedX = false, bTriedWayland = false;
    for (const std::string& name : PlatformsAsked(nSplit, argv)) {
        if (name == "xcb") {
            bTriedX = true;
            if (display && XServerAnswers(display)) return TRUE;
        } else if (name.compare(0, 7, "wayland") == 0) {
            bTriedWayland = true;
            // Qt goes on to the next platform when this one has no compositor to talk to.
            if (Env("WAYLAND_DISPLAY") && WaylandPluginInstalled()) return TRUE;
        } else {
            return TRUE;  // offscreen, minimal, vnc and the like need no display
        }
    }
    if (bTriedX && !display) {
        strMessage =
            "no display could be opened: DISPLAY is not set "
            "(set DISPLAY, or WAYLAND_DISPLAY in a Wayland session)";
    } else if (bTriedX) {
        strMessage.Format(
            "no display could be opened: no X server answers at DISPLAY=%s "
            "(set DISPLAY to a running X server)",
            display);
    } else if (bTriedWayland) {
        strMessage =
            "no display could be opened: no Wayland compositor "
            "(set WAYLAND_DISPLAY to a running one)";
    } else {
        strMessage =
            "no display could be opened: no window system platform was named "
            "(set DISPLAY, or QT_QPA_PLATFORM)";
    }
    return FALSE;
}

int AfxWinMain(int argc, char** argv) {
    const CString title = AppTitleFromPath(argc > 0 ? argv[0] : nullptr);
    CString message;
    if (!AfxCanOpenDisplay(argc, argv, message)) {
        std::fprintf(stderr, "%s: %s\n", title.GetString(), message.GetString());
        return 1;
    }
    // Qt takes its options out of argv in place, ignoring "--"; it outlives nQtArgc.
    const int nSplit = WindowSystemArgCount(argc, argv);
    int nQtArgc = nSplit;
    QApplication app(nQtArgc, argv);
    AfxSetAppTitle(title);
    if (!g_pApp) return 1;
    g_pApp->m_arguments = ProgramArguments(nQtArgc, argv, nSplit, argc);
    if (!g_pApp->InitInstance()) return 0;
    // An application that keeps running after InitInstance has a main window to loop on.
    return g_pApp->m_pMainWnd ? app.exec() : 0;
}

void Enable3dControlsStatic() {}
void InitCommonControls() {}

BOOL AfxOleInit() {
    // Drags need a window system with a drag implementation; the "minimal" platform has none.
    return QGuiApplication::instance() && QGuiApplication::platformName() != QLatin1String("minimal");
}
