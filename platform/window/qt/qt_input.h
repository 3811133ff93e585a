// The keyboard modifiers of the input being handled, for GetKeyState (wnd.h): a message the
// glue makes of a mouse or key event carries the modifiers of that event, not those held
// when the handler asks. Raises no notifications.
#pragma once
#include <Qt>

// The event's modifiers are the ones GetKeyState reads while this lives; the ones before
// come back however the scope is left.
class CInputModifiers {
public:
    explicit CInputModifiers(Qt::KeyboardModifiers modifiers);
    ~CInputModifiers();
    CInputModifiers(const CInputModifiers&) = delete;
    CInputModifiers& operator=(const CInputModifiers&) = delete;

private:
    Qt::KeyboardModifiers m_saved;
    bool m_bSavedValid;
};
