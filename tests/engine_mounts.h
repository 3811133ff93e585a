// Test helpers: a file system mounted on a folder of a test's tree for the length of the
// test (a kernel's own, vfat from an image, or a view of another folder: bindfs,
// overlayfs, sshfs, the tests' own FUSE view that holds files by their inodes), and
// environment variables set for it. Only root can mount: a test that cannot mount what
// it needs skips, saying why.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    // A vfat file system on target, from an image made at image (mkfs.vfat, of dosfstools)
    // through a loop device: a file system that finds a name in any case.
    bool MountVfat(const std::string& image, const std::string& target) {
        if (std::system("command -v mkfs.vfat >/dev/null") != 0) {
            m_why = "mkfs.vfat is not installed (dosfstools)";
            return false;
        }
        const int nFd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool bSized = nFd >= 0 && ftruncate(nFd, 4 << 20) == 0;
        if (nFd >= 0) close(nFd);
        if (!bSized || Run({"mkfs.vfat", image}) != 0) {
            m_why = "cannot make a vfat image";
            return false;
        }
        if (!MakeTarget(target) || Run({"mount", "-t", "vfat", "-o", "loop", image, target}) != 0) {
            m_why = "cannot mount a vfat image here (root only, a free loop device and vfat in the kernel)";
            return false;
        }
        m_target = target;
        return true;
    }
    // A FUSE mirror view of source on target, made by bindfs with these options of its
    // own (such as "--ctime-from-mtime").
    bool MountMirror(const std::string& source, const std::string& target,
                     const std::vector<std::string>& options = {}) {
        if (std::system("command -v bindfs >/dev/null") != 0) {
            m_why = "bindfs is not installed";
            return false;
        }
        std::vector<std::string> argv = {"bindfs"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {source, target});
        if (!MakeTarget(target) || Run(argv) != 0) {
            m_why = "bindfs cannot mount here (no /dev/fuse, or not root)";
            return false;
        }
        m_target = target;
        return true;
    }
    // The tests' own FUSE view of source on target (tests/fuse_inode_view.c), with its
    // options ("--ctime-from-mtime", "-o", "timeout=0"). It holds each file by its inode and
    // lets the kernel cache names and attributes: a file renamed away on the real disk still
    // shows at its old name there, with its old stamps, and opens as the moved file. A read
    // makes the kernel ask for the attributes again (the atime went stale), and the rename's
    // new ctime shows then, unless "--ctime-from-mtime".
    bool MountInodeView(const std::string& source, const std::string& target,
                        const std::vector<std::string>& options = {}) {
#ifdef TWINFIND_FUSE_INODE_VIEW
        // Only root: Unmount's umount2 could not take a user's mount away again.
        if (geteuid() != 0) {
            m_why = "only root can mount the inode view";
            return false;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = "no /dev/fuse to mount the inode view on";
            return false;
        }
        std::vector<std::string> argv = {TWINFIND_FUSE_INODE_VIEW};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"--source", source, target});
        if (!MakeTarget(target) || Run(argv) != 0) {
            m_why = "the inode view cannot mount here";
            return false;
        }
        m_target = target;
        return true;
#else
        (void)source, (void)target, (void)options;
        m_why = "this test program is built without the inode view (tests/CMakeLists.txt)";
        return false;
#endif
    }
    // An overlayfs view of source on target: source is its one lower layer; upper and work
    // (made here) lie on one file system, outside source.
    bool MountOverlay(const std::string& source, const std::string& upper, const std::string& work,
                      const std::string& target) {
        std::error_code ec;
        std::filesystem::create_directories(upper, ec);
        std::filesystem::create_directories(work, ec);
        const std::string options = "lowerdir=" + source + ",upperdir=" + upper + ",workdir=" + work;
        if (!MakeTarget(target) || mount("overlay", target.c_str(), "overlay", 0, options.c_str()) != 0) {
            m_why = "cannot mount overlayfs here (root only, and the kernel must have it)";
            return false;
        }
        m_target = target;
        return true;
    }
    // An sshfs view of source on target, with no network: sshfs's ssh command is a local
    // sftp-server, which serves the folder over its standard input and output.
    bool MountSshfs(const std::string& source, const std::string& target) {
        if (std::system("command -v sshfs >/dev/null") != 0) {
            m_why = "sshfs is not installed";
            return false;
        }
        std::string server;
        for (const char* psz :
             {"/usr/lib/openssh/sftp-server", "/usr/libexec/openssh/sftp-server", "/usr/libexec/sftp-server"}) {
            if (access(psz, X_OK) == 0) server = psz;
        }
        if (server.empty()) {
            m_why = "no sftp-server is installed (openssh-sftp-server)";
            return false;
        }
        // sshfs gives its ssh command ssh's arguments, which sftp-server refuses: a
        // script that drops them, needed only until the connection is up.
        std::string folder = (std::filesystem::temp_directory_path() / "twinfind-sshfs-XXXXXX").string();
        if (!mkdtemp(folder.data())) {
            m_why = "cannot make a folder for the ssh command";
            return false;
        }
        const std::string command = folder + "/ssh";
        bool bMounted = false;
        if (FILE* pFile = std::fopen(command.c_str(), "w")) {
            std::fprintf(pFile, "#!/bin/sh\nexec '%s'\n", server.c_str());
            std::fclose(pFile);
            chmod(command.c_str(), 0700);
            bMounted = MakeTarget(target) &&
                       Run({"sshfs", "-o", "ssh_command=" + command, "localhost:" + source, target}) == 0;
        }
        unlink(command.c_str());
        rmdir(folder.c_str());
        if (!bMounted) {
            m_why = "sshfs cannot mount here (no /dev/fuse, or not root)";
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
    static bool MakeTarget(const std::string& target) {
        std::error_code ec;
        std::filesystem::create_directories(target, ec);
        return std::filesystem::is_directory(target, ec);
    }
    // The program's exit status; its output goes nowhere. A daemon it leaves behind (a
    // FUSE file system) ends when its mount goes.
    static int Run(const std::vector<std::string>& argv) {
        // Made before the fork: the child of a process with threads only execs.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            const int nNull = open("/dev/null", O_RDWR);
            if (nNull >= 0) {
                dup2(nNull, 0);
                dup2(nNull, 1);
                dup2(nNull, 2);
            }
            execvp(args[0], args.data());
            _exit(127);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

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
