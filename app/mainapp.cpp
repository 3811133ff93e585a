// The application object. In: the process start and its arguments, folders to search.
// Out: the main window, run to its end; or the help or the version on stdout. Dropped:
// empty arguments and the dialog's result.
#include "app/mainapp.h"

#include <cstdio>
#include <cstring>

#include "app/maindlg.h"
#include "platform/window/msgbox.h"
#include "twinfind_version.h"

namespace {

const char kHelp[] =
    "usage: twinfind [--] [FOLDER...]\n"
    "       twinfind -h|--help | -v|--version\n"
    "\n"
    "Opens the Twinfind window, which finds the files with identical content under a set\n"
    "of folders. The FOLDERs wait on its \"Search Paths\" list, as if dropped there;\n"
    "nothing is searched until \"Search\" is pressed.\n"
    "\n"
    "  -h, --help      show this help and exit\n"
    "  -v, --version   show the version and exit\n"
    "  --              end of the options: every argument after it is a folder\n"
    "\n"
    "Before \"--\", the window system (Qt) takes the options it knows, such as\n"
    "-style NAME, -platform NAME or -display DISPLAY; so \"twinfind -- -style\" opens a\n"
    "folder named -style. Every other argument is a folder, whether or not it begins\n"
    "with \"-\".\n";

const char kVersion[] = "twinfind (Twinfind) " TWINFIND_VERSION "\n";

}  // namespace

CMainApp::CMainApp() : CWinApp(nullptr) {}

BOOL CMainApp::AnswerOwnOptions(int argc, char** argv, int& nExitCode) {
    const char* pszAnswer = nullptr;
    for (int i = 1; i < argc && !pszAnswer; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            pszAnswer = kHelp;
        else if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            pszAnswer = kVersion;
    }
    if (!pszAnswer) return FALSE;
    std::fputs(pszAnswer, stdout);
    nExitCode = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    return TRUE;
}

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
