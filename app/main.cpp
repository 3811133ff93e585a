// The program: the one application object and the process entry. --help and --version
// are answered before any window; the command line's folders go to the application
// object (see CMainApp::InitInstance).
#include "app/mainapp.h"
#include "res/twinfind_res.h"

static CMainApp theApp;

int main(int argc, char** argv) {
    int nExitCode = 0;
    if (CMainApp::AnswerOwnOptions(argc, argv, nExitCode)) return nExitCode;
    RegisterTwinfindResources();
    return AfxWinMain(argc, argv);
}
