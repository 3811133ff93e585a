// The main window's "Delete Files" command.
//
// Notifications: DeleteSelectedFiles shows modal message boxes; with more than 10
// selected files, or more than 64 MiB to read for the proofs, its progress window
// dispatches pending messages while it works (platform/window/progresswnd.h).
#pragma once
#include <functional>

#include "lists/resultlistctrl.h"

// Confirm (counting selected file rows), then, with the window disabled, each selected
// file in row order into the trash by the one delete path (platform/core/provedtrash.h),
// each only on proof on disk that a copy of it stays; report each file kept, put back,
// refused or gone with its reason, then drop the rows of the files that left their place.
void DeleteSelectedFiles(CWnd* pMainWnd, CResultListCtrl& list);

// Test seam: called after each file the Delete handled, with its progress window (object
// name "TrashProgress") showing when it shows; pressing its Cancel button from here stops
// the Delete before the next file. {} removes it.
using DeleteProgressHook = std::function<void(UINT nDone, UINT nTotal)>;
void SetDeleteProgressHook(DeleteProgressHook hook);
