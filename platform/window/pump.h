// The message pump of a long operation on the UI thread: dispatch every pending
// window-system event and return when none is left. No dialog-key processing is done.
// Cheap when nothing is pending: the window system is polled at most once every 16 ms (a
// frame at 60 Hz), while messages the program itself posted are always delivered.
// Any handler of any window may run inside it (clicks, drops, posted messages).
#pragma once
#include "platform/core/wintypes.h"

// True when it dispatched a message other than painting to a window, so that program
// code may have run inside it.
bool PumpWaitingMessages();

// For tests: poll the window system on every call, not at the bounded rate.
void SetPumpPollEveryCall(bool bEveryCall);

// ---- For the layer's own glue ----------------------------------------------------------

// True while PumpWaitingMessages dispatches: no dialog keys then.
bool InMessagePump();
// A modal loop opened from inside the pump has its dialog keys again: while one of these
// lives, the pump counts as not running; its end restores the depth however it is left.
class CPumpDepthSuspended {
public:
    CPumpDepthSuspended();
    ~CPumpDepthSuspended();
    CPumpDepthSuspended(const CPumpDepthSuspended&) = delete;
    CPumpDepthSuspended& operator=(const CPumpDepthSuspended&) = delete;

private:
    int m_nDepth;
};
// Counts a message dispatched to a window other than painting (CWndGlue::Dispatch).
void NoteHandlerDispatch();
// Queues a message for the window; the pump always delivers it.
void PostWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
