// Compiled against a layer above the window layer, whose Qt is private: this must fail
// with Qt's header not found (tests/CMakeLists.txt expects exactly that).
#include <QString>

int QtPrivateProbe() { return int(QString().size()); }
