// The shell tests' entry point: an isolated HOME, XDG_DATA_HOME and XDG_CONFIG_HOME made
// before Qt and GLib read them, then a QApplication on the offscreen platform.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/shell_fixture.h"

namespace shelltest {

namespace {
std::string g_root;
}

const std::string& ScratchRoot() { return g_root; }
std::string BoxDir() { return g_root + "/box"; }
std::string DataHome() { return BoxDir() + "/data"; }

std::string MakeTempDir(const std::string& under) {
    std::string templ = under + "/t.XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp under " + under + ": " + std::strerror(errno));
    return templ;
}

void MakeDirs(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("mkdir " + part + ": " + std::strerror(errno));
    }
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

void ClearImmutable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
}

}  // namespace

void RemoveTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (!S_ISLNK(st.st_mode)) ClearImmutable(path);
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        for (const std::string& name : ListDir(path)) RemoveTree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

}  // namespace shelltest

// GLib is built without frame pointers, so the fast unwinder loses a leak's stack inside
// it, and with it the lsan.supp match for GLib's own leaks (GLib 2.74's g_file_trash leaks
// its .trashinfo text when the final rename fails). Options in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    shelltest::g_root = shelltest::MakeTempDir(std::filesystem::temp_directory_path().string());
    // The test files, HOME and the home trash lie on one file system, as GIO wants for
    // the home trash.
    shelltest::MakeDirs(shelltest::g_root + "/home");
    shelltest::MakeDirs(shelltest::DataHome());
    shelltest::MakeDirs(shelltest::g_root + "/config");
    setenv("HOME", (shelltest::g_root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", shelltest::DataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (shelltest::g_root + "/config").c_str(), 1);

    int nResult = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        nResult = RUN_ALL_TESTS();
    }
    shelltest::RemoveTree(shelltest::g_root);
    return nResult;
}
