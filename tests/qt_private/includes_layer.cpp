// The control for includes_qt.cpp: the same build against the same layer, naming a
// window-layer header instead of Qt, compiles, so that probe fails for Qt alone.
#include "platform/window/wnd.h"

int QtPrivateControl() { return int(sizeof(CWnd)); }
