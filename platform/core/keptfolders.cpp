// Kept folders: a map by path with a list for the order of use, so that a search that
// wanders over a large tree keeps the folders it used last.
#include "platform/core/keptfolders.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/core/blocking.h"
#include "platform/core/pathjoin.h"

namespace {

// Each thread its own: a search's reader thread keeps folders of its own.
thread_local CKeptFolders* g_pCurrent = nullptr;

// openat(nDirFd, name, nFlags) as two calls: finding the name, then opening what was
// found. On a FUSE file system one open is a lookup, an open and often an examination,
// each answered late; apart, the window answers between them. The second step reopens
// through /proc; without /proc the open is made in one call.
int OpenInTwoSteps(int nDirFd, const char* name, int nFlags) {
    if (nFlags & O_PATH) return Blocking([&] { return openat(nDirFd, name, nFlags); });
    const int nFound = Blocking([&] { return openat(nDirFd, name, O_PATH | O_CLOEXEC); });
    if (nFound < 0) return -1;
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", nFound);
    int nFd = Blocking([&] { return open(proc, nFlags); });
    if (nFd < 0 && errno == ENOENT) nFd = Blocking([&] { return openat(nDirFd, name, nFlags); });
    const int nError = errno;
    close(nFound);
    errno = nError;
    return nFd;
}

}  // namespace

std::size_t CKeptFolders::DefaultKeep() {
    // A folder kept costs a descriptor: the soft limit (often 1,024) is raised to the hard
    // one, as a program that keeps many open is meant to, and a quarter of it is used, so
    // that the window, its readers and the rest of the process keep plenty.
    static const std::size_t s_nKeep = [] {
        struct rlimit limit;
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::size_t{64};
        if (limit.rlim_cur < limit.rlim_max) {
            struct rlimit raised = limit;
            raised.rlim_cur = limit.rlim_max;
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
        }
        const rlim_t nQuarter = limit.rlim_cur == RLIM_INFINITY ? 8192 : limit.rlim_cur / 4;
        return static_cast<std::size_t>(std::clamp<rlim_t>(nQuarter, 16, 8192));
    }();
    return s_nKeep;
}

CKeptFolders::CKeptFolders(std::size_t nKeep)
    : m_nKeep(nKeep == 0  ? DefaultKeep()
              : nKeep < 2 ? 2
                          : nKeep),
      m_pPrevious(g_pCurrent) {
    g_pCurrent = this;
}

CKeptFolders::~CKeptFolders() {
    for (const auto& [path, kept] : m_byPath) close(kept.nFd);
    g_pCurrent = m_pPrevious;
}

CKeptFolders* CKeptFolders::Current() { return g_pCurrent; }

int CKeptFolders::Find(const std::string& path) {
    const auto it = m_byPath.find(path);
    if (it == m_byPath.end()) return -1;
    m_lru.splice(m_lru.begin(), m_lru, it->second.lru);
    return it->second.nFd;
}

void CKeptFolders::Keep(std::string_view path, int nFd) {
    std::string key(path);
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    if (key.empty() || Find(key) >= 0) return;
    // O_PATH opens nothing on the file system: it costs no call there, and no handle.
    const int nKept = openat(nFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (nKept >= 0) Adopt(std::move(key), nKept);
}

void CKeptFolders::Adopt(std::string key, int nFd) {
    m_lru.push_front(key);
    m_byPath.emplace(std::move(key), CKept{nFd, m_lru.begin()});
    if (m_byPath.size() > m_nKeep) {
        const auto oldest = m_byPath.find(m_lru.back());
        close(oldest->second.nFd);
        m_byPath.erase(oldest);
        m_lru.pop_back();
    }
}

int CKeptFolders::OpenBelow(const char* path, int nFlags) {
    if (m_byPath.empty() || !path) return kNoKeptFolder;
    // The deepest kept folder on the path, looked for from the file's own folder upward.
    std::string prefix(path);
    std::size_t nRest = std::string::npos;
    int nDirFd = -1;
    for (std::size_t nSlash = prefix.rfind('/'); nSlash != std::string::npos && nSlash > 0;
         nSlash = prefix.rfind('/', nSlash - 1)) {
        prefix.resize(nSlash);
        nDirFd = Find(prefix);
        if (nDirFd >= 0) {
            nRest = nSlash + 1;
            break;
        }
    }
    if (nDirFd < 0) return kNoKeptFolder;

    // One name at a time; the folders on the way are kept for the next file.
    std::string walked = prefix;
    const char* pName = path + nRest;
    for (;;) {
        const char* pSlash = std::strchr(pName, '/');
        if (!pSlash) break;
        const std::string name(pName, static_cast<std::size_t>(pSlash - pName));
        pName = pSlash + 1;
        if (name.empty() || name == ".") continue;
        const int nNext = Blocking([&] { return openat(nDirFd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
        if (nNext < 0) return -1;
        walked += '/';
        walked += name;
        // Already an O_PATH folder: kept as it is. A walk through ".." may meet a kept one.
        if (const int nKnown = Find(walked); nKnown >= 0) {
            close(nNext);
            nDirFd = nKnown;
        } else {
            Adopt(walked, nNext);
            nDirFd = nNext;
        }
    }
    return OpenInTwoSteps(nDirFd, *pName ? pName : ".", nFlags);
}

int CKeptFolders::FolderFd(std::string_view folder, bool bRemote) {
    m_key.assign(folder);
    while (m_key.size() > 1 && m_key.back() == '/') m_key.pop_back();
    if (m_key.empty()) m_key = "/";  // as JoinPath reads an empty folder
    if (const int nKept = Find(m_key); nKept >= 0) return nKept;
    constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    int nFd = bRemote ? OpenBelow(m_key.c_str(), kFolderFlags) : kNoKeptFolder;
    if (nFd == kNoKeptFolder) nFd = Blocking([&] { return open(m_key.c_str(), kFolderFlags); });
    if (nFd < 0) return -1;
    // OpenBelow may have kept the folder itself on the way ("dir/.." met a kept one).
    if (const int nKnown = Find(m_key); nKnown >= 0) {
        close(nFd);
        return nKnown;
    }
    Adopt(m_key, nFd);
    return nFd;
}

int CKeptFolders::OpenIn(std::string_view folder, const char* name, int nFlags, bool bRemote) {
    const int nDirFd = FolderFd(folder, bRemote);
    if (nDirFd < 0) return -1;
    if (bRemote) return OpenInTwoSteps(nDirFd, name, nFlags);
    return Blocking([&] { return openat(nDirFd, name, nFlags); });
}

int OpenInFolder(std::string_view folder, const char* name, int nFlags, bool bRemote) {
    if (CKeptFolders* pFolders = CKeptFolders::Current()) return pFolders->OpenIn(folder, name, nFlags, bRemote);
    const std::string path = JoinPathString(folder, name);
    return Blocking([&] { return open(path.c_str(), nFlags); });
}

int StatInFolder(std::string_view folder, const char* name, struct stat* pStat, bool bRemote) {
    if (CKeptFolders* pFolders = CKeptFolders::Current()) {
        const int nDirFd = pFolders->FolderFd(folder, bRemote);
        if (nDirFd < 0) return -1;
        return Blocking([&] { return fstatat(nDirFd, name, pStat, 0); });
    }
    const std::string path = JoinPathString(folder, name);
    return Blocking([&] { return stat(path.c_str(), pStat); });
}

int OpenUnderKeptFolder(const char* path, int nFlags) {
    if (CKeptFolders* pFolders = CKeptFolders::Current()) {
        const int nFd = pFolders->OpenBelow(path, nFlags);
        if (nFd != CKeptFolders::kNoKeptFolder) return nFd;
    }
    return Blocking([&] { return open(path, nFlags); });
}
