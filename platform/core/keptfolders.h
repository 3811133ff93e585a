// Folders kept open while a search runs, so that its files are opened relative to their
// folder's descriptor rather than by their whole path: the kernel then walks one name,
// not every folder above it, for each of many thousand opens. While a CKeptFolders lives
// (one per thread), a folder asked for is opened once (O_PATH: no handle on the file
// system, no call there) and kept, the least recently used let go past the limit. On a
// remote or FUSE file system each step of a path walk may be a call that answers late
// (cached names expire within a second or so), so there a folder is reached below the
// deepest kept one a name at a time, and a file opened in two steps, each a call of its
// own followed by the blocking-call hook (blocking.h). A folder kept is the one found
// when it was first asked for: a file opened below it is still checked against the
// listing's identity by the caller. No call here raises a notification.
#pragma once
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct stat;

class CKeptFolders {
public:
    // At most nKeep folders (0: a share of the process's descriptor limit, which is
    // raised to its hard limit once). Installs itself for the calls of this layer on this
    // thread (one at a time; the newest wins); another thread's calls do not see it.
    explicit CKeptFolders(std::size_t nKeep = 0);
    // Closes every folder kept (so that none holds its file system busy) and steps down.
    ~CKeptFolders();
    CKeptFolders(const CKeptFolders&) = delete;
    CKeptFolders& operator=(const CKeptFolders&) = delete;

    // The one installed on this thread, or nullptr.
    static CKeptFolders* Current();
    // The limit a CKeptFolders(0) takes.
    static std::size_t DefaultKeep();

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
    // Opens name in folder with flags (as openat), the folder kept for the next file.
    // bRemote: the folder lies on a remote or FUSE file system (walked a name at a time
    // below a kept folder, the file opened in two steps). The descriptor, or -1 with errno.
    int OpenIn(std::string_view folder, const char* name, int nFlags, bool bRemote);
    // The kept descriptor (O_PATH) of folder, opened and kept now if need be; -1 with errno.
    int FolderFd(std::string_view folder, bool bRemote);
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
    std::string m_key;             // OpenIn's look-up key, kept from one call to the next
    CKeptFolders* m_pPrevious;
};

// Opens path as open(2) does, below a kept folder when there is one (CKeptFolders).
int OpenUnderKeptFolder(const char* path, int nFlags);
// Opens name in folder as openat(2) relative to that folder: through the thread's
// CKeptFolders when there is one, else by the joined path.
int OpenInFolder(std::string_view folder, const char* name, int nFlags, bool bRemote);
// Examines name in folder as stat(2) does (links followed), likewise; 0 or -1 with errno.
int StatInFolder(std::string_view folder, const char* name, struct stat* pStat, bool bRemote);
