// The application object. In: the process start and its arguments, folders to search.
// Out: the main window, run to its end. Dropped: empty arguments and the dialog's result.
#include "app/mainapp.h"

#include "app/maindlg.h"
#include "platform/window/msgbox.h"

CMainApp::CMainApp() : CWinApp(nullptr) {}

BOOL CMainApp::InitInstance() {
    Enable3dControlsStatic();
    if (!AfxOleInit()) AfxMessageBox("Error initializing OLE", MB_OK);
    InitCommonControls();

    CMainDlg dlg;
    // `twinfind DIR...`, and a file manager's "Open With" on folders: the folders wait on
    // the list as if dropped there. An empty one would be searched as the root folder.
    for (const CString& arg : m_arguments) {
        if (!arg.IsEmpty()) dlg.AddStartPath(arg);
    }
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // No message loop of our own: the program ends with the dialog.
    return FALSE;
}
