// Folders on remote and FUSE file systems, kept open while a search runs. Opening a path
// makes the kernel walk it, and on such a file system each step of the walk may be a
// call that answers late (its cached names expire within a second or so): one open of a
// deep file can take as long as many calls, and nothing can answer the window meanwhile.
// While a CRemoteFolders lives, a folder listed there is kept (O_PATH), and a path below
// a kept folder is opened relative to the deepest one, one name at a time, each step a
// call of its own followed by the blocking-call hook (blocking.h). Files on a local disk
// are opened by their path as before: there the walk costs less than the steps.
// No call here raises a notification.
#pragma once
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class CRemoteFolders {
public:
    // Installs itself for the calls of this layer on this thread (one at a time; the
    // newest wins); another thread's calls do not see it.
    explicit CRemoteFolders(std::size_t nKeep = 256);
    // Closes every folder kept (so that none holds its file system busy) and steps down.
    ~CRemoteFolders();
    CRemoteFolders(const CRemoteFolders&) = delete;
    CRemoteFolders& operator=(const CRemoteFolders&) = delete;

    // The one installed on this thread, or nullptr.
    static CRemoteFolders* Current();

    // Keeps the open folder nFd (not taken over) under its path, the oldest folder let
    // go past the limit.
    void Keep(std::string_view path, int nFd);
    // What OpenBelow gives when no kept folder holds the path: not a descriptor, and not
    // -1, the failure of an open (the caller opens the path by itself then).
    static constexpr int kNoKeptFolder = -2;

    // Opens path with flags (as openat) relative to the deepest kept folder it lies in,
    // keeping the folders met on the way. kNoKeptFolder when no kept folder holds it (open
    // it by its path); else the descriptor, or -1 with errno set.
    int OpenBelow(const char* path, int nFlags);
    std::size_t KeptCount() const { return m_byPath.size(); }

private:
    struct CKept {
        int nFd;
        std::list<std::string>::iterator lru;
    };
    // Keeps nFd (taken over: closed here if it cannot be kept) under key, not kept yet.
    void Adopt(std::string key, int nFd);
    // The kept folder's descriptor, made the newest; -1 when not kept.
    int Find(const std::string& path);

    std::size_t m_nKeep;
    std::unordered_map<std::string, CKept> m_byPath;
    std::list<std::string> m_lru;  // newest first
    CRemoteFolders* m_pPrevious;
};

// Opens path as open(2) does, below a kept folder when there is one (CRemoteFolders).
int OpenUnderKeptFolder(const char* path, int nFlags);
