// Test helper for app_tests: the program's start-up (AfxWinMain) on its own command line,
// printing the arguments it hands the application object, each ended by a NUL byte. So
// a test sees what Qt itself leaves of the window system's share.
#include <cstdio>

#include "platform/window/winapp.h"

namespace {

class CProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        for (const CString& s : m_arguments) std::fwrite(s.GetString(), 1, size_t(s.GetLength()) + 1, stdout);
        return FALSE;
    }
};

CProbeApp theApp;

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
