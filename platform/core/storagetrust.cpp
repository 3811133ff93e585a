// Storage trust over the mount table, statfs, getifaddrs and getaddrinfo. In: a file's
// identity and path. Out: what kind of storage its device is. Dropped: nothing is cached
// across objects, so a mount made later is seen by the next Delete.
#include "platform/core/storagetrust.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/vfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string_view>

#include "platform/core/findfile.h"
#include "platform/core/mountinfo.h"

namespace {

// Kernel file systems whose files live on another machine.
bool IsNetworkType(std::string_view type) {
    // The match is exact, so each variant needs its own entry. Types with a "fuse." prefix are not
    // looked for here, since StorageOfMount judges them first.
    static const std::set<std::string_view> kTypes = {"nfs",  "nfs4",  "cifs",     "smb3",  "smbfs",  "ncpfs",
                                                      "afs",  "ceph",  "9p",       "coda",  "lustre", "glusterfs",
                                                      "gfs2", "ocfs2", "orangefs", "beegfs"};
    return kTypes.count(type) != 0;
}

bool IsOverlayType(std::string_view type) { return type == "overlay" || type == "aufs" || type == "unionfs"; }

std::string Lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for a negative char other than
    // EOF, which a byte above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The host a mount source names: "//host/share", "[v6]:/path", "user@host:path",
// "host:/path"; empty when it names none ("/dev/sda1", "tmpfs", a 9p tag).
std::string HostOfSource(const std::string& source) {
    if (source.starts_with("//") || source.starts_with("\\\\")) {
        const std::size_t nEnd = source.find_first_of("/\\", 2);
        // "//nas/media" has its next separator at 5, so three characters from 2 give "nas". With
        // no separator after the host, the rest of the source is the host.
        return source.substr(2, nEnd == std::string::npos ? std::string::npos : nEnd - 2);
    }
    const std::size_t nAt = source.find('@');
    // Skips a user name: in "ann@box:/srv" the host starts at 4 and the colon at 7 ends it, giving
    // "box".
    const std::size_t nStart = nAt == std::string::npos ? 0 : nAt + 1;
    if (nStart < source.size() && source[nStart] == '[') {
        const std::size_t nClose = source.find(']', nStart);
        // Brackets count as a host only when a colon follows them. An IPv6 address has colons of
        // its own, so it must be handled before the plain search for a colon below.
        if (nClose == std::string::npos || nClose + 1 >= source.size() || source[nClose + 1] != ':') return {};
        return source.substr(nStart + 1, nClose - nStart - 1);
    }
    const std::size_t nColon = source.find(':', nStart);
    if (nColon == std::string::npos || nColon == nStart) return {};
    const std::string host = source.substr(nStart, nColon - nStart);
    // A path before the colon is no host.
    return host.find('/') == std::string::npos ? host : std::string();
}

// The value of option name= in a comma-separated list.
std::string OptionValue(const std::string& options, std::string_view name) {
    std::size_t at = 0;
    // An at equal to the size is still a valid, empty option. The step past the last end then goes
    // beyond the size and ends the loop.
    while (at <= options.size()) {
        std::size_t end = options.find(',', at);
        if (end == std::string::npos) end = options.size();
        const std::string_view option(options.data() + at, end - at);
        if (option.size() > name.size() && option.starts_with(name) && option[name.size()] == '=') {
            return std::string(option.substr(name.size() + 1));
        }
        at = end + 1;
    }
    return {};
}

bool SameAddress(const sockaddr* a, const sockaddr* b) {
    // An interface without an address has a null ifa_addr, which matches nothing. Ports and IPv6
    // scopes are not compared.
    if (!a || !b || a->sa_family != b->sa_family) return false;
    if (a->sa_family == AF_INET) {
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    }
    if (a->sa_family == AF_INET6) {
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
    }
    return false;
}

// Loopback, "any", or an address of one of this machine's interfaces.
bool IsLocalAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const std::uint32_t n = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        if ((n >> 24) == 127 || n == 0) return true;
    } else if (address->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&a)) {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            std::memcpy(&v4.sin_addr, a.s6_addr + 12, 4);
            return IsLocalAddress(reinterpret_cast<const sockaddr*>(&v4));
        }
    } else {
        return false;
    }
    ifaddrs* pList = nullptr;
    // Unknown interfaces: the address may be ours.
    if (getifaddrs(&pList) != 0) return true;
    bool bLocal = false;
    for (const ifaddrs* p = pList; p && !bLocal; p = p->ifa_next) bLocal = SameAddress(p->ifa_addr, address);
    freeifaddrs(pList);
    return bLocal;
}

std::string HostName() {
    // The zeroed last byte is kept out of the call, so a name cut short still ends in a
    // terminator.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return Lower(name);
}

Storage ShareStorage(const std::string& host) {
    // A missing host and one that cannot be resolved both end as Unknown, which IsTrustedStorage
    // rejects: doubt never makes a share trusted.
    if (host.empty()) return Storage::Unknown;
    bool bKnown = true;
    const bool bThis = IsThisMachine(host, &bKnown);
    if (!bKnown) return Storage::Unknown;
    return bThis ? Storage::ThisMachine : Storage::OtherMachine;
}

// statfs's f_type when the mount table does not know the device (a btrfs subvolume's own
// device number, say): no host to ask, so a share is Unknown.
Storage StorageOfType(unsigned long nType) {
    constexpr unsigned long kFuse = 0x65735546;
    constexpr unsigned long kOverlay = 0x794c7630;
    // Only the low 32 bits are compared, so a sign-extended f_type still matches.
    if ((nType & 0xFFFFFFFFul) == kFuse) return Storage::Fuse;
    if ((nType & 0xFFFFFFFFul) == kOverlay) return Storage::Overlay;
    return IsRemoteFileSystem(nType) ? Storage::Unknown : Storage::Kernel;
}

}  // namespace

const char* StorageText(Storage storage) {
    switch (storage) {
    case Storage::Kernel: return "a local file system";
    case Storage::OtherMachine: return "a network share";
    case Storage::Fuse: return "a FUSE file system";
    case Storage::Overlay: return "an overlay";
    case Storage::ThisMachine: return "a network share served by this machine";
    case Storage::Unknown: break;
    }
    return "a file system that could not be told";
}

// Goes from cheap to costly: fixed names, numeric addresses, this machine's own name, and the
// resolver last, since it may wait on the network. When *pbKnown is false, the returned false does
// not mean another machine.
bool IsThisMachine(const std::string& given, bool* pbKnown) {
    *pbKnown = true;
    std::string host = Lower(given);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    while (!host.empty() && host.back() == '.') host.pop_back();
    if (host == "localhost" || host.ends_with(".localhost") || host == "localhost.localdomain") return true;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        // IsLocalAddress chooses by family, so it must be set before the call.
        v4.sin_family = AF_INET;
        return IsLocalAddress(reinterpret_cast<const sockaddr*>(&v4));
    }
    // A zone ("fe80::1%eth0") names an interface, not another address.
    const std::string v6Text = host.substr(0, host.find('%'));
    if (inet_pton(AF_INET6, v6Text.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        return IsLocalAddress(reinterpret_cast<const sockaddr*>(&v6));
    }
    const std::string self = HostName();
    // With a host name of "box.lan", both "box.lan" and "box" match without a lookup.
    if (!self.empty() && (host == self || host == self.substr(0, self.find('.')))) return true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pResults = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &pResults) != 0 || !pResults) {
        *pbKnown = false;
        return false;
    }
    bool bThis = false;
    // One local address among the results is enough.
    for (const addrinfo* p = pResults; p && !bThis; p = p->ai_next) bThis = IsLocalAddress(p->ai_addr);
    freeaddrinfo(pResults);
    return bThis;
}

Storage StorageOfMount(const std::string& type, const std::string& source, const std::string& superOptions) {
    if (IsOverlayType(type)) return Storage::Overlay;
    // FUSE is judged by its source, not its type: "ann@nas:/srv" under fuse.sshfs is a share of
    // nas, while "/dev/sda1" under fuseblk names no host and stays Fuse.
    if (type == "fuse" || type == "fuseblk" || type.starts_with("fuse.")) {
        const std::string host = HostOfSource(source);
        return host.empty() ? Storage::Fuse : ShareStorage(host);
    }
    if (IsNetworkType(type)) {
        // The address the kernel connected to, where it says.
        std::string host = OptionValue(superOptions, "addr");
        // A numeric addr needs no resolver; the source's host is used only when that option is
        // missing or empty.
        if (host.empty()) host = HostOfSource(source);
        return ShareStorage(host);
    }
    return Storage::Kernel;
}

// The first answer for a device is kept, Unknown included, so later calls neither read the mount
// table nor resolve a name again. An unknown identity has no usable device number and is not
// stored.
Storage CStorageTrust::Of(const char* path, const CFileId& id) {
    if (!id.bKnown) return Storage::Unknown;
    const auto it = m_byDevice.find(id.nDevice);
    if (it != m_byDevice.end()) return it->second;
    Storage storage = Storage::Unknown;
    bool bFound = false;
    for (const CMountEntry& entry : ReadMountTable()) {
        if (entry.nMajor != major(id.nDevice) || entry.nMinor != minor(id.nDevice)) continue;
        // Bind mounts of one device share its type and source: the last one serves.
        storage = StorageOfMount(entry.strType, entry.strSource, entry.strSuperOptions);
        bFound = true;
    }
    // Tests bFound, not storage: a mount that was found but whose server is Unknown must not be
    // judged again by its statfs type alone.
    if (!bFound) {
        struct statfs fs;
        if (path && statfs(path, &fs) == 0) storage = StorageOfType(static_cast<unsigned long>(fs.f_type));
    }
    return m_byDevice[id.nDevice] = storage;
}

bool CStorageTrust::CouldBeOneFile(const char* pathA, const CFileId& a, const char* pathB, const CFileId& b) {
    if (!a.bKnown || !b.bKnown) return true;
    if (a.nDevice == b.nDevice) return false;
    // The second file's storage is looked up only if the first is trusted. A file on ext4 and one
    // on an overlay give true; ext4 and another machine's share give false.
    return !IsTrustedStorage(Of(pathA, a)) || !IsTrustedStorage(Of(pathB, b));
}
