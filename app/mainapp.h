// CMainApp: the application object. InitInstance starts what the program needs, runs the
// main window as a modal dialog, with the folders of the command line on its search-paths
// list, and ends the program when it closes.
#pragma once
#include "platform/window/winapp.h"

class CMainApp : public CWinApp {
public:
    CMainApp();
    BOOL InitInstance() override;

    // The program's own options, read before the window system starts: "--help" or
    // "--version" before any "--" prints to stdout. TRUE when one did, with the exit
    // status in nExitCode (0, or 1 when stdout could not be written); FALSE to run.
    static BOOL AnswerOwnOptions(int argc, char** argv, int& nExitCode);
};
