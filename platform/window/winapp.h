// The application object and process start-up.
//
// The program defines one static CWinApp-derived object; its main() calls
// AfxWinMain(argc, argv), which starts the window system, calls InitInstance() and, when
// that returns FALSE, ends. The application title (every message box's caption) is the
// executable's file name without its extension. Raises no messages of its own; the
// windows InitInstance opens raise theirs.
#pragma once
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
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Starts the window system (Qt) with argv, sets the title from argv[0], runs the app.
int AfxWinMain(int argc, char** argv);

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
