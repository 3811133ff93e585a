// The application object. In: the process start. Out: the main window, run to its end.
// Dropped: the command line and the dialog's result.
#include "app/mainapp.h"

#include "app/maindlg.h"
#include "platform/window/msgbox.h"
#include "platform/window/winapp.h"  // AfxOleInit

CMainApp::CMainApp() : CWinApp(nullptr) {}

BOOL CMainApp::InitInstance() {
    Enable3dControlsStatic();
    if (!AfxOleInit()) AfxMessageBox("Error initializing OLE", MB_OK);
    InitCommonControls();

    CMainDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // No message loop of our own: the program ends with the dialog.
    return FALSE;
}
