// Selected files handed to the shell: as a CF_HDROP drop-files block for a drag, or as
// the source list of a delete into the trash.
#pragma once
#include "lists/resultlistctrl.h"
#include "platform/shell/globalmem.h"

// The DROPFILES header and the list's paths; a null handle when it cannot be allocated.
HGLOBAL MakeDropFilesBlock(const char* pList);

// The main window's "Delete Files" command: confirm, trash the selected files with the
// window disabled, then drop the rows of what went to the trash. Shows modal message
// boxes; with more than 10 selected rows the shell's progress window dispatches pending
// messages between files.
void DeleteSelectedFiles(CWnd* pMainWnd, CResultListCtrl& list);
