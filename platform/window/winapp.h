// The application object and process start-up.
//
// The program defines one static CWinApp-derived object; its main() calls
// AfxWinMain(argc, argv), which starts the window system, keeps the command line's
// arguments in m_arguments, calls InitInstance() and, when that returns FALSE, ends. The
// application title (every message box's caption) is the executable's file name without
// its extension. Raises no messages of its own; the windows InitInstance opens raise theirs.
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "platform/window/wnd.h"

class CWinApp {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    virtual ~CWinApp();

    virtual BOOL InitInstance();

    HICON LoadIcon(UINT nIDResource) const;

    CWnd* m_pMainWnd = nullptr;  // cleared by the layer when that window is destroyed
    CString m_strTitle;          // the application title, set by AfxWinMain
    // The arguments after the program's name, as bytes, set by AfxWinMain: those the
    // window system did not take as its own (-style, -platform and the like), then all
    // that follow a "--", which the window system never sees.
    std::vector<CString> m_arguments;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Starts the window system (Qt) with argv up to the first "--", sets the title from
// argv[0] and the arguments, runs the app. When no display can be opened it says so in
// one line on stderr and returns 1, before Qt would end the process with an abort.
int AfxWinMain(int argc, char** argv);

// Whether the window system will find a display, asked before it starts: the platform
// Qt would take (-platform, QT_QPA_PLATFORM, else X11) and, for X11, a connection to
// the X server named by -display or DISPLAY. Other platforms (offscreen, minimal, ...)
// are left to Qt. FALSE with one line for the user in strMessage: what is missing and
// the variable to set.
BOOL AfxCanOpenDisplay(int argc, char** argv, CString& strMessage);

// The window system's share of a command line: the count of argv entries before the
// first "--" (all of them when there is none). The arguments after a "--" are the
// program's alone; Qt would otherwise take "-style x" or "--reverse" there as its own.
int WindowSystemArgCount(int argc, char** argv);
// The program's arguments: argv[1 .. nLeft) as the window system left them, then
// argv[nSplit + 1 .. argc) when a "--" stood at nSplit.
std::vector<CString> ProgramArguments(int nLeft, char** argv, int nSplit, int argc);

// The title for an executable path: its file name without the extension.
CString AppTitleFromPath(const char* pszPath);

// For tests: set the title without AfxWinMain (the window system must already run).
void AfxSetAppTitle(LPCTSTR lpszTitle);
const CString& AfxGetAppTitle();

// The three-dimensional look and the common controls need nothing on this platform.
void Enable3dControlsStatic();
void InitCommonControls();

// Whether drag and drop can work: TRUE once the window system runs with a platform
// that carries drags.
BOOL AfxOleInit();
