// Resource and control numbers of the program: dialogs, controls, icons, bitmaps, the
// string and the system-menu command.
#pragma once

// Dialogs.
#define IDD_ABOUT 100
#define IDD_MAIN 102
#define IDD_INSTRUCTIONS 132
#define IDD_WELCOME 136

// Icons and bitmaps.
#define IDI_MAIN 128
#define IDB_FOLDER 130
#define IDB_FILE 131
#define IDI_ABOUT 134

// Strings.
#define IDS_ABOUT_MENU 101

// The About item of the system menu.
#define IDM_ABOUT_SYS 0x0010

// Controls of the main dialog (ID_HELP, 57670, is the platform's help command).
#define IDC_PATH_LIST 1000
#define IDC_SEARCH 1002
#define IDC_CLEAR 1004
#define IDC_DELETE_FILES 1005
#define IDC_ABOUT 1006
#define IDC_STATUS1 1007
#define IDC_STATUS2 1008
#define IDC_RESULT_LIST 1009
#define IDC_ON_TOP 1010
#define IDC_AUTO_SELECT 1011
#define IDC_PATHS_LABEL 1012
#define IDC_RESULTS_LABEL 1013

// Controls without a number of their own.
#define IDC_STATIC (-1)
