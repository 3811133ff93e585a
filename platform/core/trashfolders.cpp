// Trash folders over stat, statfs and realpath. The user's trash comes from the
// environment as GLib reads it (the password database when HOME is not set); a mount's
// top is found as the freedesktop.org trash standard has it, by the device of the folder
// above. A trash's own shape (files and info side by side) makes any folder of a trash's
// name one, wherever it lies; other systems' trash folders are known by name alone.
#include "platform/core/trashfolders.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/core/blocking.h"
#include "platform/core/findfile.h"
#include "platform/core/pathjoin.h"

namespace {

// Repeated separators made one, trailing ones dropped ("/" stays).
std::string Tidy(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// The user's trash, tidy and absolute (a relative folder taken from the working folder);
// empty when nothing names it.
std::string HomeTrashPath() {
    std::string trash = UserTrashPath();
    if (trash.empty()) return trash;
    if (trash[0] != '/') {
        char* pszCwd = getcwd(nullptr, 0);
        if (!pszCwd) return {};
        trash = JoinPathString(pszCwd, trash);
        free(pszCwd);
    }
    return Tidy(trash);
}

bool IsDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// ".Trash" or ".Trash-" and digits: the names of a mount's trash folders.
bool IsMountTrashName(std::string_view name) {
    constexpr std::string_view kTrash = ".Trash";
    if (name == kTrash) return true;
    return name.size() > kTrash.size() + 1 && name.substr(0, kTrash.size() + 1) == ".Trash-" &&
           IsDigits(name.substr(kTrash.size() + 1));
}

// The trash folders of other systems' drives, any level deep: a copy in one was thrown
// away there, yet no desktop here shows it as trash.
constexpr std::string_view kOtherTrashNames[] = {"$RECYCLE.BIN", "RECYCLER", "RECYCLED", ".Trashes"};

// The same letters, ASCII case aside: the names sought are ASCII.
bool SameLettersAnyCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char ca = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        const char cb = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
        if (ca != cb) return false;
    }
    return true;
}

// name is one of those in the folder at parent: the same bytes, or the same letters in
// another case where parent's file system ignores case. Only a name that differs in
// case alone costs a statfs, so the common folder costs none.
bool IsOtherTrashName(std::string_view name, const std::string& parent) {
    bool bOtherCase = false;
    for (const std::string_view trash : kOtherTrashNames) {
        if (name.size() != trash.size()) continue;
        if (name == trash) return true;
        bOtherCase = bOtherCase || SameLettersAnyCase(name, trash);
    }
    if (!bOtherCase || parent.empty()) return false;
    struct statfs fs;
    return Blocking([&] { return statfs(parent.c_str(), &fs); }) == 0 &&
           IgnoresNameCase(static_cast<unsigned long>(fs.f_type));
}

// The folder at path holds a folder named name (itself, not a link to one).
bool HoldsFolder(const std::string& path, const char* name) {
    const std::string sub = JoinPathString(path, name);
    struct stat st;
    return Blocking([&] { return lstat(sub.c_str(), &st); }) == 0 && S_ISDIR(st.st_mode);
}

// The folder at path, of the last name given and below a folder named parentName, has a
// trash's shape: "Trash", ".Trash" or ".Trash-" and digits (or a user's folder of digits
// in a ".Trash") holding both "files" and "info". A trash made through a view of a folder
// lies inside the folder seen without the view, and a user's trash stays one when the
// environment names another.
bool IsShapedTrash(const std::string& path, std::string_view name, std::string_view parentName) {
    const bool bNamed = name == "Trash" || IsMountTrashName(name) || (IsDigits(name) && parentName == ".Trash");
    return bNamed && HoldsFolder(path, "files") && HoldsFolder(path, "info");
}

// A tidy path's last name and the text of its parent: "a/b" gives "a" and "b", "b"
// gives "." and "b", "/b" gives "/" and "b", "/" gives "" and "".
std::string_view LastName(std::string_view path, std::string* pParent) {
    const std::size_t nSep = path.rfind('/');
    if (path == "/") {
        pParent->clear();
        return {};
    }
    if (nSep == std::string_view::npos) {
        *pParent = ".";
        return path;
    }
    pParent->assign(path.substr(0, nSep == 0 ? 1 : nSep));
    return path.substr(nSep + 1);
}

// The folder at path (of identity id, when known) is the top of a mount: the folder
// above it lies on another device, or it is its own parent ("/").
bool IsMountTop(const std::string& path, const CFileId& id) {
    if (path.empty()) return false;
    std::uint64_t nDevice = id.nDevice, nInode = id.nInode;
    struct stat st;
    if (!id.bKnown) {
        if (Blocking([&] { return stat(path.c_str(), &st); }) != 0) return false;
        nDevice = static_cast<std::uint32_t>(st.st_dev);
        nInode = st.st_ino;
    }
    const std::string up = JoinPathString(path, "..");
    if (Blocking([&] { return stat(up.c_str(), &st); }) != 0) return false;
    return static_cast<std::uint32_t>(st.st_dev) != nDevice || st.st_ino == nInode;
}

struct CHomeTrash {
    std::string strPath;  // tidy; empty when no home is known
    CFileId id;           // unknown when it does not exist
};

CHomeTrash LearnHomeTrash() {
    CHomeTrash home;
    home.strPath = HomeTrashPath();
    if (!home.strPath.empty()) GetFileIdentity(home.strPath.c_str(), &home.id);
    return home;
}

// Whether the folder at path is the user's trash; a stat, and a statfs only when the
// inode matches on another device.
bool IsHomeTrash(const std::string& path, const CHomeTrash& home) {
    if (home.strPath.empty()) return false;
    if (path == home.strPath) return true;
    struct stat st;
    if (!home.id.bKnown || Blocking([&] { return stat(path.c_str(), &st); }) != 0 || st.st_ino != home.id.nInode) {
        return false;
    }
    CFileId id;
    return GetFileIdentity(path.c_str(), &id) && id.SameAs(home.id);
}

bool IsTrashFolderAt(const std::string& path, const CHomeTrash& home) {
    std::string parent, grandparent;
    const std::string_view name = LastName(path, &parent);
    if (IsOtherTrashName(name, parent)) return true;
    if (IsMountTrashName(name) && IsMountTop(parent, CFileId{})) return true;
    if (IsShapedTrash(path, name, LastName(parent, &grandparent))) return true;
    return IsHomeTrash(path, home);
}

// The tidy path and each folder above it in its text, up to "/" or its first name.
bool WalkUp(std::string path, const CHomeTrash& home) {
    for (;;) {
        if (IsTrashFolderAt(path, home)) return true;
        std::string parent;
        LastName(path, &parent);
        if (parent.empty() || parent == "." || path.find('/') == std::string::npos) return false;
        path = std::move(parent);
    }
}

// "." and ".." in a path's text: its folders above are not what the text shows.
bool HasDotNames(std::string_view path) {
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(at, end - at);
        if (name == "." || name == "..") return true;
        at = end + 1;
    }
    return false;
}

// The real path, links and dots resolved; empty when it cannot be made.
std::string RealPath(const char* path) {
    char* pszReal = Blocking([&] { return realpath(path, nullptr); });
    if (!pszReal) return {};
    std::string real(pszReal);
    free(pszReal);
    return real;
}

}  // namespace

std::string UserTrashPath() {
    // As GLib takes the user's data folder: XDG_DATA_HOME when set and not empty (a
    // relative one too), else HOME (even empty) and .local/share, else the password
    // database's home.
    if (const char* pszData = getenv("XDG_DATA_HOME"); pszData && pszData[0]) return std::string(pszData) + "/Trash";
    std::string home;
    if (const char* pszHome = getenv("HOME")) {
        home = pszHome;
    } else {
        struct passwd pw;
        struct passwd* pFound = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &pFound) != 0 || !pFound || !pw.pw_dir) return {};
        home = pw.pw_dir;
    }
    return home.empty() ? std::string(".local/share/Trash") : home + "/.local/share/Trash";
}

bool IsInTrashFolder(const char* path) { return CTrashLookup().IsInTrash(path); }

CTrashLookup::CTrashLookup() {
    CHomeTrash home = LearnHomeTrash();
    m_strHome = std::move(home.strPath);
    m_home = home.id;
}

bool CTrashLookup::IsInTrash(const char* path, std::optional<bool> bLink) {
    if (!path || !path[0]) return false;
    const std::string tidy = Tidy(path);
    const bool bDots = HasDotNames(tidy);
    if (!bDots && WalkUp(tidy)) return true;
    // The real path: the folder's, learnt once, and the name's own when it is a link.
    std::string real;
    struct stat st;
    const std::size_t nSlash = tidy.rfind('/');
    if (!bLink) bLink = lstat(path, &st) != 0 || S_ISLNK(st.st_mode);
    if (bDots || nSlash == std::string::npos || *bLink) {
        real = RealPath(path);
    } else {
        const std::string folder = RealFolder(nSlash == 0 ? "/" : tidy.substr(0, nSlash));
        if (!folder.empty()) real = JoinPathString(folder, std::string_view(tidy).substr(nSlash + 1));
    }
    // Unresolvable: the text is all there is, dots and all.
    if (real.empty()) return bDots && WalkUp(tidy);
    return (bDots || real != tidy) && WalkUp(real);
}

std::string CTrashLookup::RealFolder(const std::string& folder) {
    const auto it = m_realFolders.find(folder);
    if (it != m_realFolders.end()) return it->second;
    return m_realFolders[folder] = RealPath(folder.c_str());
}

bool CTrashLookup::WalkUp(std::string path) {
    const CHomeTrash home{m_strHome, m_home};
    for (;;) {
        const auto it = m_trashFolders.find(path);
        const bool bTrash =
            it != m_trashFolders.end() ? it->second : (m_trashFolders[path] = IsTrashFolderAt(path, home));
        if (bTrash) return true;
        std::string parent;
        LastName(path, &parent);
        if (parent.empty() || parent == "." || path.find('/') == std::string::npos) return false;
        path = std::move(parent);
    }
}

void CTrashFolders::Refresh() {
    CHomeTrash home = LearnHomeTrash();
    m_strHome = std::move(home.strPath);
    m_home = home.id;
}

bool CTrashFolders::IsTrashSubfolder(const char* folderPath, const CFileId& folderId, const char* name,
                                     const CFileId& id, bool bLink) const {
    if (m_home.bKnown && id.SameAs(m_home)) return true;
    const std::string folder = Tidy(folderPath);
    if (IsOtherTrashName(name, folder)) return true;
    if (IsMountTrashName(name) && IsMountTop(folder, folderId)) return true;
    const std::string full = JoinPathString(folder, name);
    std::string parent;
    if (IsShapedTrash(full, name, LastName(folder, &parent))) return true;
    if (!bLink) return false;
    const std::string real = RealPath(full.c_str());
    return !real.empty() && WalkUp(real, CHomeTrash{m_strHome, m_home});
}
