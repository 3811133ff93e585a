// Visible text over the Qt conversions, for the layers that may not name Qt.
#include "platform/window/visibletext.h"

#include "platform/window/qt/qtconv.h"

CString VisibleUtf8(const CString& s) { return qtconv::toVisibleUtf8(s); }
