// A fixture for search runs: a temporary tree, a headless front, and readers that turn
// what the front recorded into plain strings with the tree's root cut off.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compare.h"
#include "engine/groups.h"
#include "engine/headless_front.h"
#include "engine/run_context.h"
#include "engine/scanner.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "engine/size_index.h"
#include "tests/engine_tree.h"

using Groups = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;
// Unreadable folders and files as reported: the relative path and the system's code.
using Reports = std::vector<std::pair<std::string, DWORD>>;

// The stages of one run, built by a test itself: a context on the test's front, the
// scanner with the size index it fills, the comparison and the grouping.
struct CStages {
    explicit CStages(CSearchFront& front, const CRunOptions& options = {})
        : ctx(front, g_search, options), scanner(ctx), comparer(ctx), grouper(ctx, comparer) {}
    void Scan(const std::string& path) { scanner.Scan(path.c_str(), sizes); }
    void Group() { grouper.EmitGroups(sizes.TakeTree()); }

    CRunContext ctx;
    CScanner scanner;
    CSizeIndex sizes;
    CComparer comparer;
    CGrouper grouper;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_search.Reset(); }
    void TearDown() override { g_search.Reset(); }

    void AddPath(const std::string& rel) { m_front.AddSearchPath(m_tree.Path(rel).c_str()); }
    void Search() { CSearchRun(m_front).OnSearch(); }
    void Search(const Strings& rels) {
        for (const std::string& rel : rels) AddPath(rel);
        Search();
    }

    // The root of the tree and its separator removed, so expectations stay relative.
    std::string Relative(const CString& text) const {
        std::string s(text.GetString(), static_cast<size_t>(text.GetLength()));
        const std::string& root = m_tree.Root();
        for (size_t at = s.find(root); at != std::string::npos; at = s.find(root, at)) {
            size_t n = root.size();
            if (at + n < s.size() && s[at + n] == '/') ++n;
            s.erase(at, n);
        }
        return s;
    }

    // Rows as groups of relative paths; checks that each group opens with a proper header.
    Groups RowGroups() const {
        Groups groups;
        for (const CHeadlessFront::CRow& row : m_front.GetRows()) {
            if (row.nTag == 0) {
                EXPECT_EQ(row.nImage, 0);
                EXPECT_TRUE(row.strText.IsEmpty());
                groups.emplace_back();
            } else {
                EXPECT_EQ(row.nImage, 1);
                EXPECT_EQ(row.nTag, 1);
                EXPECT_FALSE(groups.empty()) << "a file row before any header row";
                if (groups.empty()) groups.emplace_back();
                groups.back().push_back(Relative(row.strText));
            }
        }
        return groups;
    }

    // The status texts of one line that start with prefix, relative, prefix kept.
    Strings StatusTexts(int nLine, const std::string& prefix) const {
        Strings texts;
        for (const CHeadlessFront::CStatus& status : m_front.GetStatusHistory()) {
            std::string text = Relative(status.strText);
            if (status.nLine == nLine && text.rfind(prefix, 0) == 0) texts.push_back(text);
        }
        return texts;
    }
    Strings Scanned() const { return StatusTexts(1, "Scanning "); }
    Reports Unreadable() const {
        Reports reports;
        for (const CHeadlessFront::CUnreadable& r : m_front.GetUnreadable()) {
            reports.emplace_back(Relative(r.strPath), r.dwError);
        }
        return reports;
    }
    Strings Compared() const { return StatusTexts(1, "Comparing "); }

    CTempTree m_tree;
    CHeadlessFront m_front;
};
