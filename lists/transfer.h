// Selected files handed to the shell as the source list of a delete into the trash (the
// drag out is the result list's own, resultlistctrl.cpp).
#pragma once
#include "lists/resultlistctrl.h"

// The main window's "Delete Files" command: confirm (counting selected file rows), trash
// the selected files with the window disabled, each only on proof on disk that a copy of
// it stays (selectedfiles.h), report each file kept, put back, refused or gone with its
// reason, then drop the rows of the files that left their place. Shows modal message
// boxes; with more than 10 selected files, or more than 64 MiB to read for the proofs,
// the shell's progress window dispatches pending messages while it works.
void DeleteSelectedFiles(CWnd* pMainWnd, CResultListCtrl& list);
