// Resources by number: strings, icons and bitmaps registered by the program's resource
// module (as XPM images), and dialog templates (platform/window/dlgtemplate.h). Raises no messages.
#pragma once
#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

void RegisterStringResource(UINT nID, const char* text);
// xpmDouble, when given, is the same image at twice the size, for screens of scale 2.
void RegisterIconResource(UINT nID, const char* const* xpm, const char* const* xpmDouble = nullptr);
void RegisterBitmapResource(UINT nID, const char* const* xpm, const char* const* xpmDouble = nullptr);

// FALSE and an empty string when there is no such string.
BOOL LoadString(UINT nID, CString& rString);
HICON LoadIconResource(UINT nID);      // null when missing; the handle lives for the process
HBITMAP LoadBitmapResource(UINT nID);  // a new bitmap the caller frees with DeleteBitmap
void DeleteBitmap(HBITMAP hBitmap);
