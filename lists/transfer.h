// Selected files handed to the shell: as a CF_HDROP drop-files block for a drag, or as
// the source list of a delete into the trash.
#pragma once
#include "lists/resultlistctrl.h"
#include "platform/shell/globalmem.h"

// The DROPFILES header and the list's paths; a null handle when it cannot be allocated.
HGLOBAL MakeDropFilesBlock(const char* pList);

// The main window's "Delete Files" command: confirm (counting selected file rows), trash
// the selected files with the window disabled, each only while a copy of it that stays
// is checked on disk (keptcopy.h), then drop the rows of what went to the trash or was
// gone already. Shows modal message
// boxes; with more than 10 selected rows the shell's progress window dispatches pending
// messages between files.
void DeleteSelectedFiles(CWnd* pMainWnd, CResultListCtrl& list);
