// Compiled against a layer above the shell, whose GIO is private: this must fail with
// GIO's header not found (tests/CMakeLists.txt expects exactly that). The control is
// qt_private/includes_layer.cpp, built against the same layer.
#include <gio/gio.h>

int GioPrivateProbe() { return g_file_error_quark() != 0; }
