// A progress window: a title, a line of text, a bar and Cancel, modal to the whole
// application. It stands over the window active when it begins without being that window's
// child, so a caller that disables its own window does not disable this one with it.
//
// Notifications: Begin and Cancelled dispatch pending messages, so that the window shows
// and Cancel can be pressed; any handler may run inside them.
#pragma once
#include <memory>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

class CProgressWindow {
public:
    CProgressWindow();
    ~CProgressWindow();  // the window goes with the object
    CProgressWindow(const CProgressWindow&) = delete;
    CProgressWindow& operator=(const CProgressWindow&) = delete;

    // Shows the window with the bar at 0 of nTotal. lpszName names the window for tests
    // that look for it; an empty title gives lpszDefaultTitle. False, and nothing shows,
    // when the program has no windows (no widget application).
    BOOL Begin(LPCSTR lpszName, LPCSTR lpszTitle, LPCSTR lpszDefaultTitle, int nTotal);
    // The line above the bar, UTF-8, shown as plain text exactly as given.
    void Label(const CString& text);
    // The bar at nDone of the total.
    void Done(int nDone);
    // Whether Cancel was pressed; pumps first so a press gets through. False before Begin.
    BOOL Cancelled();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
