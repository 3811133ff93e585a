// GetKeyState: the modifiers of the input being handled, else those held now.
#include "platform/window/qt/qt_input.h"

#include <QGuiApplication>

#include "platform/window/wnd.h"

namespace {
// GetKeyState prefers the pair stored here and asks Qt for the live state only while no scope has
// set it. Each scope saves the pair it found and puts it back, so nested scopes must end in
// reverse order.
Qt::KeyboardModifiers g_inputModifiers;
bool g_bInputModifiersValid = false;
}  // namespace

CInputModifiers::CInputModifiers(Qt::KeyboardModifiers modifiers)
    : m_saved(g_inputModifiers), m_bSavedValid(g_bInputModifiersValid) {
    g_inputModifiers = modifiers;
    g_bInputModifiersValid = true;
}

CInputModifiers::~CInputModifiers() {
    g_inputModifiers = m_saved;
    g_bInputModifiersValid = m_bSavedValid;
}

short GetKeyState(int nVirtKey) {
    const Qt::KeyboardModifiers m =
        g_bInputModifiersValid ? g_inputModifiers : QGuiApplication::queryKeyboardModifiers();
    switch (nVirtKey) {
    // As 16 bits, -128 is 0xFF80: the high "down" bit is set and the toggle bit is 0.
    case int(VK_SHIFT): return (m & Qt::ShiftModifier) ? short(-128) : short(0);
    case int(VK_CONTROL): return (m & Qt::ControlModifier) ? short(-128) : short(0);
    case int(VK_MENU): return (m & Qt::AltModifier) ? short(-128) : short(0);
    default: return 0;
    }
}
