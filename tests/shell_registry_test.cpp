// Registry keys as presence tests on the configuration folder, in one table; keys that
// could lead out of it; handles; and nothing ever written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "platform/shell/registry.h"
#include "tests/shell_fixture.h"

namespace {

// Every entry of a tree with its kind, size and change time: what "nothing written" means.
void Snapshot(const std::string& root, const std::string& rel, std::set<std::string>& out) {
    // lstat records a symlink itself, so the walk never follows one out of the tree or round in a
    // loop.
    struct stat st;
    if (lstat((root + rel).c_str(), &st) != 0) return;
    // Mode, size and nanosecond time go into one string, so any change to an entry makes the two
    // sets differ. A folder's own time also moves when a name is added or removed in it.
    out.insert(rel + "|" + std::to_string(st.st_mode) + "|" + std::to_string(st.st_size) + "|" +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
    if (S_ISDIR(st.st_mode))
        for (const std::string& name : shelltest::ListDir(root + rel)) Snapshot(root, rel + "/" + name, out);
}

// Points XDG_CONFIG_HOME at an empty folder inside the test's temporary one, so the registry calls
// see only the entries that Make creates. The environment belongs to the whole process, hence the
// saving and restoring.
class RegistryTest : public ShellTempDirTest {
protected:
    void SetUp() override {
        ShellTempDirTest::SetUp();
        m_config = Path("config");
        shelltest::MakeDirs(m_config);
        // A real folder beside the configuration folder: if ".." were followed, the
        // DotDotOutOfTheFolder row would find it and fail.
        shelltest::MakeDirs(Path("outside/Pixtrove"));
        const char* pszOld = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because the pointer from getenv may not stay valid after setenv.
        m_oldConfig = pszOld ? pszOld : "";
        const char* pszHome = std::getenv("HOME");
        m_oldHome = pszHome ? pszHome : "";
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    }
    void TearDown() override {
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        // HOME is restored as well, since one test changes it.
        setenv("HOME", m_oldHome.c_str(), 1);
        ShellTempDirTest::TearDown();
    }

    // Entries under the configuration folder: a trailing '/' makes a folder, else a file.
    void Make(const std::vector<std::string>& entries) {
        for (const std::string& e : entries) {
            // Entries must not be empty, as back() needs a last character.
            if (e.back() == '/') {
                shelltest::MakeDirs(m_config + "/" + e.substr(0, e.size() - 1));
            } else {
                // Cuts at the last '/', so "Quorvel Software/Pixtrove.conf" gets its vendor folder
                // first, while "Quorvel Software.conf" needs only the configuration folder.
                shelltest::MakeDirs((m_config + "/" + e).substr(0, (m_config + "/" + e).rfind('/')));
                shelltest::WriteFile(m_config + "/" + e, "[General]\n");
            }
        }
    }

    // Opens a key under HKEY_CURRENT_USER, closes it again and returns the code of the open. On
    // the way it checks that a handle is given exactly when the open succeeds; h starts as null so
    // that a failed call can be seen to leave it alone.
    LONG Open(const char* key) {
        HKEY h = nullptr;
        const LONG r = RegOpenKey(HKEY_CURRENT_USER, key, &h);
        EXPECT_EQ(h != nullptr, r == ERROR_SUCCESS);
        if (h) {
            EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
        }
        return r;
    }

    std::string m_config, m_oldConfig, m_oldHome;
};

struct KeyRow {
    std::string name;
    std::vector<std::string> entries;
    std::string key;
    // False expects ERROR_FILE_NOT_FOUND, for malformed keys as well as for absent ones.
    bool present;
};
void PrintTo(const KeyRow& row, std::ostream* os) { *os << row.name; }

class RegistryMapTest : public RegistryTest, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(RegistryMapTest, KeyPresenceFollowsTheConfigFolder) {
    const KeyRow& row = GetParam();
    Make(row.entries);
    std::set<std::string> before, after;
    // Covers the whole temporary folder, not just config, so something written to "outside" would
    // show too.
    Snapshot(Path(""), "", before);
    EXPECT_EQ(Open(row.key.c_str()), row.present ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    Snapshot(Path(""), "", after);
    EXPECT_EQ(before, after);
}

const char kKey[] = "software\\Quorvel Software\\Pixtrove";

// After "software", each component names a folder in any letter case, and the last one may be a
// ".conf" file instead. In SecondCaseVariantLeadsOn two vendor folders match but only one holds
// the product, so stopping at the first match is not enough. The lone byte 0xE9 is not UTF-8 and
// has to match exactly, while the letters around it fold. The split literals are needed because
// "b" and "B" are hex digits and would join the escape before them.
INSTANTIATE_TEST_SUITE_P(
    Keys, RegistryMapTest,
    ::testing::Values(
        KeyRow{"ProductFolder", {"Quorvel Software/Pixtrove/"}, kKey, true},
        KeyRow{"ProductConfFile", {"Quorvel Software/Pixtrove.conf"}, kKey, true},
        KeyRow{"FolderNamesInOtherCase", {"quorvel software/PIXTROVE/"}, kKey, true},
        KeyRow{"ConfNameInOtherCase", {"QUORVEL SOFTWARE/pixtrove.CONF"}, kKey, true},
        KeyRow{"KeyInCapitals", {"Quorvel Software/Pixtrove/"}, "SOFTWARE\\QUORVEL SOFTWARE\\PIXTROVE", true},
        KeyRow{"SecondCaseVariantLeadsOn", {"quorvel software/", "Quorvel Software/Pixtrove/"}, kKey, true},
        KeyRow{"NonUtf8NameAsciiFolded", {"Caf\xe9/P/"}, "software\\CAF\xe9\\p", true},
        KeyRow{"UnicodeFolded",
               {"\xc3\x9c"
                "ber/P/"},
               "software\\\xc3\xbc"
               "BER\\p",
               true},
        KeyRow{"VendorOnly", {"Quorvel Software/"}, "software\\Quorvel Software", true},
        KeyRow{"SoftwareAlone", {}, "software", true}, KeyRow{"Nothing", {}, kKey, false},
        KeyRow{"VendorWithoutProduct", {"Quorvel Software/"}, kKey, false},
        KeyRow{"OtherProduct", {"Quorvel Software/Other/"}, kKey, false},
        KeyRow{"ProductIsPlainFile", {"Quorvel Software/Pixtrove"}, kKey, false},
        KeyRow{"ConfIsAFolder", {"Quorvel Software/Pixtrove.conf/"}, kKey, false},
        KeyRow{"ConfOfTheVendorOnly", {"Quorvel Software.conf"}, kKey, false},
        KeyRow{"ProductAtTheTop", {"Pixtrove/"}, kKey, false},
        KeyRow{"NotUnderSoftware", {"Quorvel Software/Pixtrove/"}, "Quorvel Software\\Pixtrove", false},
        KeyRow{"DotDotOutOfTheFolder", {}, "software\\..\\outside\\Pixtrove", false},
        KeyRow{"DotComponent", {"Quorvel Software/Pixtrove/"}, "software\\.\\Quorvel Software\\Pixtrove", false},
        KeyRow{"SlashInAComponent", {"Quorvel Software/Pixtrove/"}, "software\\Quorvel Software/Pixtrove", false},
        KeyRow{"AbsoluteComponent", {}, "software\\/etc", false},
        KeyRow{"EmptyComponent", {"Quorvel Software/Pixtrove/"}, "software\\\\Quorvel Software\\Pixtrove", false},
        KeyRow{"TrailingBackslash", {"Quorvel Software/Pixtrove/"}, "software\\Quorvel Software\\Pixtrove\\", false},
        KeyRow{"LeadingBackslash", {"Quorvel Software/Pixtrove/"}, "\\software\\Quorvel Software\\Pixtrove", false}),
    shelltest::RowName());

// Unset, empty and relative values of XDG_CONFIG_HOME all lead to $HOME/.config, where the product
// folder exists.
TEST_F(RegistryTest, ConfigFolderDefaultsToHomeDotConfig) {
    shelltest::MakeDirs(Path("home/.config/Quorvel Software/Pixtrove"));
    setenv("HOME", Path("home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Open(kKey), ERROR_SUCCESS);
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(Open(kKey), ERROR_SUCCESS);
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    EXPECT_EQ(Open(kKey), ERROR_SUCCESS);
    // An absolute folder is used even when it holds nothing; the key under HOME is not searched as
    // a second choice.
    setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);  // an empty folder of its own
    EXPECT_EQ(Open(kKey), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, KeysOpenRelativeToOpenKeysAndCloseOnce) {
    Make({"Quorvel Software/Pixtrove/"});
    HKEY vendor = nullptr, product = nullptr, same = nullptr, missing = nullptr;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Quorvel Software", &vendor), ERROR_SUCCESS);
    // "software" is needed only from the predefined key; below an open key the name continues from
    // that key's own place.
    EXPECT_EQ(RegOpenKey(vendor, "pixtrove", &product), ERROR_SUCCESS);
    EXPECT_NE(product, nullptr);
    EXPECT_EQ(RegOpenKey(vendor, "Other", &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    // An empty name opens the same key again under a new handle, which needs its own close.
    EXPECT_EQ(RegOpenKey(product, "", &same), ERROR_SUCCESS);
    EXPECT_NE(same, product);
    EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(product), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(vendor), ERROR_SUCCESS);
    // A closed handle is refused both for closing and as a starting point for opening.
    EXPECT_EQ(RegCloseKey(vendor), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKey(vendor, "pixtrove", &product), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, OtherHivesAndBadArguments) {
    Make({"Quorvel Software/Pixtrove/"});
    HKEY h = nullptr;
    // The same key exists under HKEY_CURRENT_USER, so not finding it is due to the hive alone.
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, kKey, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, kKey, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKey(HKEY_USERS, kKey, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
    // Without a place for the handle the call is refused, although the key itself exists.
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, kKey, nullptr), ERROR_INVALID_PARAMETER);
    // The address of a local variable stands for a handle that RegOpenKey never gave out.
    int notAKey = 0;
    EXPECT_EQ(RegOpenKey(reinterpret_cast<HKEY>(&notAKey), "x", &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&notAKey)), ERROR_INVALID_HANDLE);
    // The predefined keys open as themselves and need no closing.
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, nullptr, &h), ERROR_SUCCESS);
    EXPECT_EQ(h, HKEY_CURRENT_USER);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

}  // namespace
