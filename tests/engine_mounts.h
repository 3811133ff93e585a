// Test helpers: a file system mounted on a folder of a test's tree for the length of the
// test, and environment variables set for it. Only root can mount: a test that cannot
// mount what it needs skips, saying why.
#pragma once
#include <stdlib.h>
#include <sys/mount.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Declare it after the tree it mounts into: it is unmounted first, so removing the tree
// never walks into the mount.
class CMount {
public:
    CMount() = default;
    CMount(const CMount&) = delete;
    CMount& operator=(const CMount&) = delete;
    ~CMount() { Unmount(); }

    // A file system of the kernel's own ("tmpfs", "proc") on target. False, with the
    // reason in Why(), when it cannot be mounted.
    bool MountKernel(const std::string& type, const std::string& target) {
        if (mount(type.c_str(), target.c_str(), type.c_str(), 0, nullptr) != 0) {
            m_why = "cannot mount " + type + " (root only)";
            return false;
        }
        m_target = target;
        return true;
    }
    // A FUSE mirror view of source on target, made by bindfs.
    bool MountMirror(const std::string& source, const std::string& target) {
        if (std::system("command -v bindfs >/dev/null") != 0) {
            m_why = "bindfs is not installed";
            return false;
        }
        const std::string command = "bindfs '" + source + "' '" + target + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            m_why = "bindfs cannot mount here (no /dev/fuse, or not root)";
            return false;
        }
        m_target = target;
        return true;
    }
    const std::string& Why() const { return m_why; }

    // Lazily, so a mount still busy never fails the test.
    void Unmount() {
        if (m_target.empty()) return;
        umount2(m_target.c_str(), MNT_DETACH);
        m_target.clear();
    }

private:
    std::string m_target;
    std::string m_why;
};

// Sets or unsets environment variables, and puts them back as they were when it ends.
class CScopedEnvironment {
public:
    CScopedEnvironment() = default;
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;
    ~CScopedEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) Put(it->first, it->second);
    }

    // value nullopt: unset.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* pszOld = getenv(name.c_str());
        m_saved.emplace_back(name, pszOld ? std::optional<std::string>(pszOld) : std::nullopt);
        Put(name, value);
    }

private:
    static void Put(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
