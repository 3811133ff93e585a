// Modal message boxes. Every box shows the exclamation icon and is captioned with the
// application title. Tests answer boxes through the hook instead of showing them.
// A shown box runs a modal loop: other windows' timers and posted messages go on inside it.
#pragma once
#include <functional>
#include "platform/core/cstring.h"
#include "platform/core/mbcodes.h"
#include "platform/core/wintypes.h"

// Shows a modal box (MB_OK or MB_YESNO) and returns IDOK, IDYES or IDNO. A Yes/No box
// has no Cancel: Esc and the close box do nothing there.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK);

// The seam: while a hook is set, boxes are not shown; the hook gets text, type and
// caption and its answer is returned. Pass an empty function to show boxes again.
using MessageBoxHook = std::function<int(const CString& text, UINT nType, const CString& caption)>;
void SetMessageBoxHook(MessageBoxHook hook);
