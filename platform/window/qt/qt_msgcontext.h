// The message being handled now, with the widget's ordinary behaviour for it, so that a
// handler's Default() (wnd.h) can run that behaviour, once. Messages nest (a handler may
// send another); each scope brings the one before back. Raises no notifications.
#pragma once
#include <functional>

#include "platform/core/wintypes.h"

struct CMsgContext {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const std::function<LRESULT()>* pQtDefault;  // null: the widget has none of its own
    bool bDefaultRan = false;
};

// The innermost message being handled; null outside every handler.
CMsgContext* CurrentMsgContext();

// ctx is the message being handled while this lives; the one before comes back however
// the scope is left.
class CMsgContextScope {
public:
    explicit CMsgContextScope(CMsgContext& ctx);
    ~CMsgContextScope();
    CMsgContextScope(const CMsgContextScope&) = delete;
    CMsgContextScope& operator=(const CMsgContextScope&) = delete;

private:
    CMsgContext* m_pPrev;
};
