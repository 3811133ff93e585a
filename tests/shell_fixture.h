// Shared by the shell-layer tests. main() makes a scratch root before Qt and GLib start,
// because GLib reads HOME and XDG_DATA_HOME once per process: every trash test of a run
// shares <root>/box/data as XDG_DATA_HOME and rebuilds <root>/box as its case needs.
// Paths are std::string bytes throughout, never text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/cstring.h"

namespace shelltest {

const std::string& ScratchRoot();
std::string BoxDir();    // replaced freely by tests
std::string DataHome();  // BoxDir() + "/data", the XDG_DATA_HOME of the run

std::string MakeTempDir(const std::string& under);
void MakeDirs(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);                       // without following a final symlink
std::vector<std::string> ListDir(const std::string& path);  // sorted, no "." / ".."
// Removes a tree that a test may have locked: restores folder permissions and clears
// the immutable flag on the way.
void RemoveTree(const std::string& path);

inline CString Cs(const std::string& s) { return CString(s.data(), int(s.size())); }
inline std::string Str(const CString& s) { return std::string(s.GetString(), std::size_t(s.GetLength())); }

// Text of the named row of a parameter table, for INSTANTIATE_TEST_SUITE_P.
struct RowName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

}  // namespace shelltest

// A fixture that owns a fresh temporary folder under the scratch root.
class ShellTempDirTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = shelltest::MakeTempDir(shelltest::ScratchRoot()); }
    void TearDown() override { shelltest::RemoveTree(m_dir); }
    std::string Path(const std::string& rel) const { return m_dir + "/" + rel; }

    std::string m_dir;
};
