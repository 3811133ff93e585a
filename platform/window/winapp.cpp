// The application object, its title and process start-up over QApplication.
#include "platform/window/winapp.h"

#include <cstring>

#include <QApplication>
#include <QGuiApplication>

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

int AfxWinMain(int argc, char** argv) {
    // Qt takes its options out of argv in place, ignoring "--"; it outlives nQtArgc.
    const int nSplit = WindowSystemArgCount(argc, argv);
    int nQtArgc = nSplit;
    QApplication app(nQtArgc, argv);
    AfxSetAppTitle(AppTitleFromPath(argc > 0 ? argv[0] : nullptr));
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
