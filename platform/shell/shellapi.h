// Shell calls: opening a file or a web address (ShellExecute) and help (WinHelp). The
// trash is not here: the Delete moves each file by the one delete path
// (platform/core/provedtrash.h) and shows its own question, progress and report.
// Raises no notifications.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/cstring.h"
#include "platform/window/dropfiles.h"  // DragQueryFile and DragFinish belong with the shell calls
#include "platform/window/showcmd.h"
#include "platform/core/winerror.h"
#include "platform/core/wintypes.h"

using HINSTANCE = HANDLE;
using ULONG_PTR = std::uintptr_t;

// ---- Opening files and web addresses ---------------------------------------------------

constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// Verb "open" (or none): a file path is opened with the desktop's default application for
// it; an http or https address with the default browser. Any other scheme and any other
// verb are refused, so no input becomes a command; params are not passed on. lpDirectory
// resolves a relative path. The result is above 32 on success, 32 or less on failure
// (SE_ERR_...); test it with ShellExecuteSucceeded.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpVerb, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, int nShowCmd);
inline bool ShellExecuteSucceeded(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h) > 32; }

// Test seam: while set, a request that would be launched goes to the hook instead (with
// the verb as given, the full path or the address, and nShowCmd); its answer is the result.
// Refused requests never reach it.
using ShellExecuteHook = std::function<INT_PTR(const CString& verb, const CString& file, int nShow)>;
void SetShellExecuteHook(ShellExecuteHook hook);

// ---- Help ------------------------------------------------------------------------------

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;

// There is no help engine: does nothing and succeeds.
BOOL WinHelp(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
