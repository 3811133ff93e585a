// Test helpers: a temporary folder tree that a test owns, made under the system's temp
// folder and removed with everything in it when the test ends; names for table rows.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

class CTempTree {
public:
    CTempTree() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "twinfind-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        m_root = tmpl;
    }
    ~CTempTree() {
        // Children first, links not followed; make everything writable on the way.
        nftw(m_root.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    CTempTree(const CTempTree&) = delete;
    CTempTree& operator=(const CTempTree&) = delete;

    const std::string& Root() const { return m_root; }
    std::string Path(const std::string& rel) const { return rel.empty() ? m_root : m_root + "/" + rel; }

    void MakeDir(const std::string& rel) const { std::filesystem::create_directories(Path(rel)); }
    void MakeFile(const std::string& rel, const std::string& content) const {
        MakeParent(rel);
        int fd = open(Path(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + rel);
        ssize_t n = content.empty() ? 0 : write(fd, content.data(), content.size());
        close(fd);
        if (n != static_cast<ssize_t>(content.size())) throw std::runtime_error("short write " + rel);
    }
    // A file of the given size that holds no data blocks.
    void MakeSparse(const std::string& rel, std::uint64_t nSize) const {
        MakeParent(rel);
        int fd = open(Path(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + rel);
        int rc = ftruncate(fd, static_cast<off_t>(nSize));
        close(fd);
        if (rc != 0) throw std::runtime_error("cannot size " + rel);
    }
    void MakeSymlink(const std::string& target, const std::string& rel) const {
        MakeParent(rel);
        if (symlink(target.c_str(), Path(rel).c_str()) != 0) throw std::runtime_error("symlink " + rel);
    }
    void MakeHardLink(const std::string& relTarget, const std::string& rel) const {
        MakeParent(rel);
        if (link(Path(relTarget).c_str(), Path(rel).c_str()) != 0) throw std::runtime_error("link " + rel);
    }
    void MakeFifo(const std::string& rel) const {
        MakeParent(rel);
        if (mkfifo(Path(rel).c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + rel);
    }
    void Remove(const std::string& rel) const { std::filesystem::remove(Path(rel)); }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }

private:
    void MakeParent(const std::string& rel) const {
        std::filesystem::path parent = std::filesystem::path(Path(rel)).parent_path();
        std::filesystem::create_directories(parent);
    }
    static int RemoveOne(const char* path, const struct stat* st, int type, struct FTW*) {
        if (type == FTW_DP) chmod(path, 0700);
        if (st && S_ISDIR(st->st_mode) && type != FTW_SL) return rmdir(path), 0;
        return unlink(path), 0;
    }

    std::string m_root;
};

inline bool RunningAsRoot() { return geteuid() == 0; }

// Table rows carry a name: it names the test, and it is all that is printed of a row
// (the rows of the test files live in their unnamed namespaces, as these do).
namespace {

template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

template <class Row>
auto operator<<(std::ostream& os, const Row& row) -> decltype(row.name, os) {
    return os << row.name;
}

}  // namespace
