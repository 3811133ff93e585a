// Message-box types and answers. The engine and the command line speak these codes to a
// search front without linking the window layer that shows the boxes.
#pragma once
#include "platform/core/wintypes.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
