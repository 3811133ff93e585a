// Between status updates the engine asks the front to pump every so many units of work:
// in a long pass over pairs known to differ, inside the comparison of two large files
// and inside a long folder listing. An abort set in such a pump ends the run at once with
// the rows so far, and pumping changes nothing the run shows. Long same-size chains are
// grouped through the chain index, which must give exactly what pair by pair gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/compare.h"
#include "engine/content_memo.h"
#include "engine/read_ahead.h"
#include "platform/core/blocking.h"
#include "platform/core/tickcount.h"
#include "platform/core/touchedfiles.h"
#include "tests/engine_entries.h"
#include "tests/engine_fixture.h"
#include "tests/engine_mounts.h"

namespace {

constexpr std::size_t kBlock = 65536;

// What one run showed, in order: status texts ("1:" or "2:" and the relative text) and
// pumps ("pump"), then the rows and the four counters.
struct CTranscript {
    Strings events;
    Groups groups;
    std::vector<int> counters;
    Reports unreadable;
};

// How a run is set up: units of work per pump, the chain index from how many entries,
// whether status updates and pumps run a handler, and a handler to run at every event.
// Without a status hook the front runs nothing and what was read is trusted for the run;
// the status texts are then taken from the front's history.
struct CRunSetup {
    unsigned nPumpEvery = 1;
    std::size_t nIndexFrom = 16;
    bool bStatusHook = true;
    bool bPumpHook = true;
    // What the hooks touch: any file (a test's hook changing files behind the engine's
    // back), or only what they name (touchedfiles.h), as the window's handlers.
    CHeadlessFront::Touches touches = CHeadlessFront::Touches::Anywhere;
    bool bReadAhead = true;  // reader threads read first blocks ahead (read_ahead.h)
    unsigned nReaders = 1;
    // Called with the events so far, after each event; may set the abort flag.
    std::function<void(const Strings&)> onEvent;
};

// n files of nSize bytes in folder dir, all different from their first byte on.
void MakeChain(const CTempTree& tree, const std::string& dir, int n, std::size_t nSize) {
    for (int i = 0; i < n; ++i) {
        std::string content(nSize, 'c');
        content[0] = static_cast<char>('A' + i % 26);
        content[1] = static_cast<char>('A' + i / 26 % 26);
        content[2] = static_cast<char>('A' + i / 676 % 26);
        tree.MakeFile(dir + "/c" + std::to_string(1000 + i), content);
    }
}

// The pacer's clock for these tests: still, unless a test makes it step, so that every
// pump here is asked for by work and counts are exact however slow the machine.
std::uint64_t g_nFakeNowMs = 0;
std::uint64_t g_nFakeStepMs = 0;
std::uint64_t FakeClock() { return g_nFakeNowMs += g_nFakeStepMs; }

class PumpTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_nFakeNowMs = 1000;
        g_nFakeStepMs = 0;
        SetTickCountHook(FakeClock);
    }
    void TearDown() override {
        SetTickCountHook(nullptr);
        EngineTest::TearDown();
    }

    CTranscript Run(const Strings& paths, const CRunSetup& setup) {
        g_search.Reset();
        CHeadlessFront front;
        for (const std::string& rel : paths) front.AddSearchPath(m_tree.Path(rel).c_str());
        CTranscript t;
        if (setup.bStatusHook) {
            front.SetStatusHook(
                [&](int nLine, const CString& text) {
                    t.events.push_back(std::to_string(nLine) + ":" + Relative(text));
                    if (setup.onEvent) setup.onEvent(t.events);
                },
                setup.touches);
        }
        if (setup.bPumpHook) {
            front.SetPumpHook(
                [&] {
                    t.events.push_back("pump");
                    if (setup.onEvent) setup.onEvent(t.events);
                },
                setup.touches);
        }
        CRunOptions options;
        options.nPumpEvery = setup.nPumpEvery;
        options.nChainIndexFrom = setup.nIndexFrom;
        options.bReadAhead = setup.bReadAhead;
        options.nReaders = setup.nReaders;
        CSearchRun(front, options).OnSearch();
        if (!setup.bStatusHook) {
            for (const CHeadlessFront::CStatus& status : front.GetStatusHistory()) {
                t.events.push_back(std::to_string(status.nLine) + ":" + Relative(status.strText));
            }
        }
        for (const CHeadlessFront::CRow& row : front.GetRows()) {
            if (row.nTag == 0) {
                t.groups.emplace_back();
            } else if (!t.groups.empty()) {
                t.groups.back().push_back(Relative(row.strText));
            }
        }
        t.counters = {g_search.nFilesFound, g_search.nSameSizeSets, g_search.nDuplicateSets, g_search.nDuplicateFiles};
        for (const CHeadlessFront::CUnreadable& r : front.GetUnreadable()) {
            t.unreadable.emplace_back(Relative(r.strPath), r.dwError);
        }
        return t;
    }

    // The events without the pumps: what a front that never pumps would have shown.
    static Strings StatusOnly(const Strings& events) {
        Strings texts;
        for (const std::string& e : events) {
            if (e != "pump") texts.push_back(e);
        }
        return texts;
    }
    // Pumps between the last event equal to from and the next status text.
    static int PumpsAfter(const Strings& events, const std::string& from) {
        const std::size_t nFrom = LastIndexOf(events, from);
        int nPumps = 0;
        for (std::size_t i = nFrom + 1; i < events.size() && events[i] == "pump"; ++i) ++nPumps;
        return nPumps;
    }
    static std::size_t LastIndexOf(const Strings& events, const std::string& text) {
        for (std::size_t i = events.size(); i-- > 0;) {
            if (events[i] == text) return i;
        }
        return events.size();
    }
    static int Count(const Strings& events, const std::string& text) {
        return static_cast<int>(std::count(events.begin(), events.end(), text));
    }
};

// ---- Where the pump is asked for ----------------------------------------------------------

// A chain of 40 different files: the first pass compares every pair, the 39 passes
// after it pass over known pairs only, with no status update. Each pass is a unit.
TEST_F(PumpTest, PumpsWhilePassingOverKnownPairs) {
    for (int i = 0; i < 40; ++i) m_tree.MakeFile("p" + std::to_string(i) + "/f", "file" + std::to_string(100 + i));
    Strings paths;
    for (int i = 0; i < 40; ++i) paths.push_back("p" + std::to_string(i));
    const CTranscript t = Run(paths, CRunSetup{});
    const Strings status = StatusOnly(t.events);
    ASSERT_GE(status.size(), 2u);
    // The last comparison is the first pass's last pair; the rest is passing over.
    EXPECT_EQ(Count(status, "1:Comparing f , f"), 39);
    EXPECT_EQ(status.back(), "1:Search Complete... ");
    EXPECT_GE(PumpsAfter(t.events, "1:Comparing f , f"), 39);
    EXPECT_TRUE(t.groups.empty());
}

// Two identical files of 40 blocks: a pump after every block but the last.
TEST_F(PumpTest, PumpsBetweenTheBlocksOfOneComparison) {
    const std::string content(40 * kBlock, 'z');
    m_tree.MakeFile("a/big", content);
    m_tree.MakeFile("b/big", content);
    const CTranscript t = Run({"a", "b"}, CRunSetup{});
    EXPECT_EQ(t.groups, (Groups{{"a/big", "b/big"}}));
    EXPECT_GE(PumpsAfter(t.events, "1:Comparing big , big"), 39);
}

// One folder of 300 different files of one size: a pump for every entry listed, all
// before the first comparison.
TEST_F(PumpTest, PumpsInsideALongListing) {
    MakeChain(m_tree, "many", 300, 8);
    const CTranscript t = Run({"many"}, CRunSetup{});
    EXPECT_EQ(t.counters[0], 300);
    EXPECT_EQ(StatusOnly(t.events)[2].rfind("1:Comparing ", 0), 0u);
    EXPECT_GE(PumpsAfter(t.events, "2:0 files found, 0 same size sets found"), 300);
}

// The interval counts work, over the whole run: a pump every 8 units asks an eighth as often.
TEST_F(PumpTest, IntervalCountsUnitsOfWork) {
    MakeChain(m_tree, "many", 320, 8);
    CRunSetup every8;
    every8.nPumpEvery = 8;
    const int nEvery1 = Count(Run({"many"}, CRunSetup{}).events, "pump");
    const int nEvery8 = Count(Run({"many"}, every8).events, "pump");
    EXPECT_GE(nEvery1, 320 + 319);  // each entry listed, each pair of the first pass
    EXPECT_EQ(nEvery8, nEvery1 / 8);
}

// ---- Abort from inside a pump ---------------------------------------------------------------

// Each tree holds a pair of small identical files, listed before the long stretch, then
// the stretch. The abort comes at the third pump after the status text named.
struct AbortRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    Strings paths;
    std::string abortAfter;
    Groups groups;  // the rows so far
};
void PrintTo(const AbortRow& row, std::ostream* os) { *os << row.name; }

class AbortInPumpTest : public PumpTest, public ::testing::WithParamInterface<AbortRow> {};

TEST_P(AbortInPumpTest, EndsTheRunAtOnceWithTheRowsSoFar) {
    const AbortRow& row = GetParam();
    row.make(m_tree);
    std::size_t nAbortAt = 0;
    CRunSetup setup;
    setup.onEvent = [&](const Strings& events) {
        if (nAbortAt || events.back() != "pump") return;
        const std::size_t nFrom = LastIndexOf(events, row.abortAfter);
        if (nFrom + 3 == events.size() - 1 && events[nFrom + 1] == "pump" && events[nFrom + 2] == "pump") {
            g_search.bAbort = 1;
            nAbortAt = events.size();
        }
    };
    const CTranscript t = Run(row.paths, setup);
    ASSERT_NE(nAbortAt, 0u) << "no third pump after " << row.abortAfter;
    // Nothing more is read or listed: the only event left is the final status.
    EXPECT_EQ(Strings(t.events.begin() + static_cast<long>(nAbortAt), t.events.end()),
              (Strings{"1:Search Aborted... "}));
    EXPECT_EQ(t.groups, row.groups);
}

void MakeSmallPair(const CTempTree& tree) {
    tree.MakeFile("s1/small", "pair");
    tree.MakeFile("s2/small", "pair");
}

INSTANTIATE_TEST_SUITE_P(Pump, AbortInPumpTest,
                         ::testing::Values(
                             // The big pair is the size tree's root, the small pair below it: grouped first.
                             AbortRow{"InsideAComparison",
                                      [](const CTempTree& tree) {
                                          const std::string content(40 * kBlock, 'z');
                                          tree.MakeFile("a/big", content);
                                          tree.MakeFile("b/big", content);
                                          MakeSmallPair(tree);
                                      },
                                      {"a", "b", "s1", "s2"},
                                      "1:Comparing big , big",
                                      {{"s1/small", "s2/small"}}},
                             AbortRow{"WhilePassingOverKnownPairs",
                                      [](const CTempTree& tree) {
                                          for (int i = 0; i < 30; ++i)
                                              tree.MakeFile("c" + std::to_string(i) + "/f",
                                                            "chain-" + std::to_string(100 + i));
                                          MakeSmallPair(tree);
                                      },
                                      {"c0",  "c1",  "c2",  "c3",  "c4",  "c5",  "c6",  "c7",  "c8",  "c9",  "c10",
                                       "c11", "c12", "c13", "c14", "c15", "c16", "c17", "c18", "c19", "c20", "c21",
                                       "c22", "c23", "c24", "c25", "c26", "c27", "c28", "c29", "s1",  "s2"},
                                      // The first pass's last pair; the passes after it only pass over.
                                      "1:Comparing f , f",
                                      {{"s1/small", "s2/small"}}},
                             // The listing of "many" is cut short, and "s2" is never scanned.
                             AbortRow{"InsideALongListing",
                                      [](const CTempTree& tree) {
                                          for (int i = 0; i < 200; ++i)
                                              tree.MakeFile("many/f" + std::to_string(i), "x");
                                      },
                                      {"many", "s2"},
                                      "2:0 files found, 0 same size sets found",
                                      {}}),
                         RowName<AbortRow>);

// ---- Abort during one pair ---------------------------------------------------------------

// A pair of identical files of nSize bytes. The abort is tested before a pair, not inside
// it: set in the pair's "Comparing" update, the pair is still read to its end and listed;
// set in a pump between its blocks (files of a full block or more), it stops the pair.
enum class EAbortIn { kComparingUpdate, kPumpBetweenBlocks };

struct PairAbortRow {
    std::string name;
    std::size_t nSize;
    EAbortIn in;
    Groups groups;
};
void PrintTo(const PairAbortRow& row, std::ostream* os) { *os << row.name; }

class AbortDuringPairTest : public PumpTest, public ::testing::WithParamInterface<PairAbortRow> {};

TEST_P(AbortDuringPairTest, ListsThePairUnlessAPumpInsideItAborts) {
    const PairAbortRow& row = GetParam();
    std::string content(row.nSize, 'p');
    content[row.nSize / 2] = 'q';
    m_tree.MakeFile("a/pair", content);
    m_tree.MakeFile("b/pair", content);
    const std::string comparing = "1:Comparing pair , pair";
    bool bAborted = false;
    CRunSetup setup;
    setup.onEvent = [&](const Strings& events) {
        if (bAborted) return;
        const bool bAtUpdate = events.back() == comparing;
        const bool bAtPump = events.back() == "pump" && events.size() >= 2 && events[events.size() - 2] == comparing;
        if (row.in == EAbortIn::kComparingUpdate ? bAtUpdate : bAtPump) {
            g_search.bAbort = 1;
            bAborted = true;
        }
    };
    const CTranscript t = Run({"a", "b"}, setup);
    ASSERT_TRUE(bAborted);
    EXPECT_EQ(t.groups, row.groups);
    EXPECT_EQ(t.counters[2], static_cast<int>(row.groups.size()));
    EXPECT_EQ(t.events.back(), "1:Search Aborted... ");
    // Nothing after the pair is read: it is the last "Comparing".
    EXPECT_EQ(Count(t.events, comparing), 1);
}

const Groups kPairListed = {{"a/pair", "b/pair"}};

INSTANTIATE_TEST_SUITE_P(
    Pump, AbortDuringPairTest,
    ::testing::Values(PairAbortRow{"InUpdate1000Bytes", 1000, EAbortIn::kComparingUpdate, kPairListed},
                      PairAbortRow{"InUpdate65535Bytes", 65535, EAbortIn::kComparingUpdate, kPairListed},
                      PairAbortRow{"InUpdate65536Bytes", 65536, EAbortIn::kComparingUpdate, kPairListed},
                      PairAbortRow{"InUpdate65537Bytes", 65537, EAbortIn::kComparingUpdate, kPairListed},
                      PairAbortRow{"InUpdate200000Bytes", 200000, EAbortIn::kComparingUpdate, kPairListed},
                      // Below a full block the pair is read without a pump inside it.
                      PairAbortRow{"InPump65536Bytes", 65536, EAbortIn::kPumpBetweenBlocks, {}},
                      PairAbortRow{"InPump65537Bytes", 65537, EAbortIn::kPumpBetweenBlocks, {}},
                      PairAbortRow{"InPump200000Bytes", 200000, EAbortIn::kPumpBetweenBlocks, {}}),
    RowName<PairAbortRow>);

// ---- Pumping and the chain index change nothing the run shows ----------------------------

// Trees with long same-size chains: groups spread through the chain, look-alikes that
// share their first block, files that differ only in their last byte.
struct SameRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
};
void PrintTo(const SameRow& row, std::ostream* os) { *os << row.name; }

class SameTranscriptTest : public PumpTest, public ::testing::WithParamInterface<SameRow> {
protected:
    // The run as it was: no pumps between status updates, pair by pair, nothing run.
    static CRunSetup Plain() {
        CRunSetup setup;
        setup.bStatusHook = false;
        setup.bPumpHook = false;
        setup.nIndexFrom = SIZE_MAX;
        return setup;
    }
};

TEST_P(SameTranscriptTest, AsPairByPairWithoutPumps) {
    GetParam().make(m_tree);
    const Strings paths{"t"};
    const CTranscript plain = Run(paths, Plain());
    ASSERT_FALSE(plain.events.empty());

    struct CVariant {
        const char* name;
        CRunSetup setup;
    };
    CRunSetup indexed = Plain();
    indexed.nIndexFrom = 0;
    CRunSetup pairByPairHandlers;  // every update and pump runs a handler
    pairByPairHandlers.nIndexFrom = SIZE_MAX;
    CRunSetup indexedHandlers;  // digests checked again after every update and pump
    indexedHandlers.nIndexFrom = 0;
    CRunSetup indexedStatusHandlers = indexedHandlers;  // pumps that run nothing
    indexedStatusHandlers.bPumpHook = false;
    indexedStatusHandlers.nPumpEvery = 3;
    for (const CVariant& v : {CVariant{"indexed", indexed}, CVariant{"pair by pair, handlers", pairByPairHandlers},
                              CVariant{"indexed, handlers", indexedHandlers}, CVariant{"default", CRunSetup{}},
                              CVariant{"indexed, status handlers", indexedStatusHandlers}}) {
        const CTranscript t = Run(paths, v.setup);
        EXPECT_EQ(StatusOnly(t.events), plain.events) << v.name;
        EXPECT_EQ(t.groups, plain.groups) << v.name;
        EXPECT_EQ(t.counters, plain.counters) << v.name;
        EXPECT_EQ(t.unreadable, plain.unreadable) << v.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pump, SameTranscriptTest,
    ::testing::Values(SameRow{"DifferentFiles", [](const CTempTree& tree) { MakeChain(tree, "t", 60, 64); }},
                      // Every fifth file is a copy of one of three contents, in listing order unknown.
                      SameRow{"GroupsAmongDifferentFiles",
                              [](const CTempTree& tree) {
                                  MakeChain(tree, "t", 50, 64);
                                  for (int i = 0; i < 12; ++i) {
                                      std::string content(64, 'c');
                                      content[0] = static_cast<char>('A' + i % 3);
                                      content[1] = 'A';
                                      content[2] = 'A';
                                      tree.MakeFile("t/copy" + std::to_string(i), content);
                                  }
                              }},
                      SameRow{"SharedFirstBlock",
                              [](const CTempTree& tree) {
                                  const std::string head(kBlock, 'h');
                                  for (int i = 0; i < 30; ++i) {
                                      tree.MakeFile("t/h" + std::to_string(i),
                                                    head + static_cast<char>('a' + i % 7) + "tail");
                                  }
                              }},
                      SameRow{"LastByteOnly",
                              [](const CTempTree& tree) {
                                  for (int i = 0; i < 40; ++i) {
                                      tree.MakeFile("t/l" + std::to_string(i),
                                                    std::string(500, 'l') + static_cast<char>('a' + i % 9));
                                  }
                              }},
                      SameRow{"TwoSizesAndSubfolders",
                              [](const CTempTree& tree) {
                                  MakeChain(tree, "t/one", 40, 32);
                                  MakeChain(tree, "t/two", 40, 100);
                                  MakeChain(tree, "t/two/more", 20, 100);
                                  tree.MakeFile("t/copy", std::string("AAA") + std::string(97, 'c'));
                              }}),
    RowName<SameRow>);

// A file rewritten by a handler in a pump, during the pass over known pairs, to hold the
// bytes of a file later in the chain: its old digest no longer holds, so it is read again
// and grouped, with and without the index alike. One file per search path, so the chain
// reads p0, p29, p28 ... p1 and p20 is a reference before p10 is its candidate.
TEST_F(PumpTest, FileChangedInAPumpIsReadAgain) {
    Strings paths;
    auto content = [](int i) { return "content-" + std::to_string(100 + i); };
    auto runWith = [&](std::size_t nIndexFrom) {
        for (int i = 0; i < 30; ++i) m_tree.MakeFile("p" + std::to_string(i) + "/f", content(i));
        bool bChanged = false;
        CRunSetup setup;
        setup.nIndexFrom = nIndexFrom;
        setup.onEvent = [&](const Strings& events) {
            // At the first pump once the first pass has compared every pair.
            if (bChanged || events.back() != "pump" || Count(events, "1:Comparing f , f") < 29) return;
            bChanged = true;
            const std::string target = m_tree.Path("p10/f");
            m_tree.MakeFile("p10/f", content(20));
            struct stat st;
            ASSERT_EQ(stat(target.c_str(), &st), 0);
            struct timespec times[2] = {st.st_atim, st.st_mtim};
            times[1].tv_sec += 10;  // file times are coarse: as a later write would
            ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
        };
        CTranscript t = Run(paths, setup);
        EXPECT_TRUE(bChanged);
        return t;
    };
    for (int i = 0; i < 30; ++i) paths.push_back("p" + std::to_string(i));
    const CTranscript indexed = runWith(0);
    const CTranscript pairByPair = runWith(SIZE_MAX);
    EXPECT_EQ(indexed.groups, (Groups{{"p20/f", "p10/f"}}));
    EXPECT_EQ(pairByPair.groups, indexed.groups);
    EXPECT_EQ(StatusOnly(pairByPair.events), StatusOnly(indexed.events));
}

// Chains of entries made by hand, whose files do not exist: an entry with a digest
// counts as read (and known to differ from every other digest), one without as never read.
// Every pair that is not passed over is compared for real, fails to open and shows its
// "Comparing" line and its report: the index must pass over exactly the same pairs.
struct HandRow {
    std::string name;
    std::function<std::uint64_t(int)> digest;  // of entry i; 0: never read
    int nEntries;
};
void PrintTo(const HandRow& row, std::ostream* os) { *os << row.name; }

class HandMadeChainTest : public ::testing::TestWithParam<HandRow> {
protected:
    void SetUp() override { g_search.Reset(); }
    void TearDown() override { g_search.Reset(); }

    // Status texts and reports of one grouping of the chain.
    Strings Group(std::size_t nIndexFrom) {
        g_search.Reset();
        CHeadlessFront front;
        CRunOptions options;
        options.nChainIndexFrom = nIndexFrom;
        CStages run(front, options);
        const HandRow& row = GetParam();
        for (int i = 0; i < row.nEntries; ++i) {
            CFileEntry* p = NewFile("e" + std::to_string(i), 64);
            if (const std::uint64_t nDigest = row.digest(i)) {
                p->m_pMemo = new CContentMemo;
                p->m_pMemo->nBlocks = 1;
                p->m_pMemo->nFirstDigest = nDigest;
                p->m_pMemo->nCheckedAt = GetHandlerGeneration();  // read just now
            }
            run.sizes.Insert(p);
        }
        run.Group();
        Strings texts;
        for (const CHeadlessFront::CStatus& status : front.GetStatusHistory())
            texts.push_back(status.strText.GetString());
        for (const CHeadlessFront::CUnreadable& r : front.GetUnreadable())
            texts.push_back("unreadable " + std::string(r.strPath.GetString()));
        return texts;
    }
};

TEST_P(HandMadeChainTest, IndexPassesOverWhatPairByPairPassesOver) {
    const Strings pairByPair = Group(SIZE_MAX);
    const Strings indexed = Group(0);
    EXPECT_NE(std::count_if(pairByPair.begin(), pairByPair.end(),
                            [](const std::string& t) { return t.rfind("Comparing ", 0) == 0; }),
              0);
    EXPECT_EQ(indexed, pairByPair);
}

INSTANTIATE_TEST_SUITE_P(
    Pump, HandMadeChainTest,
    ::testing::Values(HandRow{"NeverReadAmongRead", [](int i) { return i % 7 == 3 ? 0 : 100 + i; }, 60},
                      HandRow{"SharedDigests", [](int i) { return static_cast<std::uint64_t>(1 + i % 5); }, 40},
                      HandRow{"FirstNeverRead", [](int i) { return i == 0 ? 0 : 100 + i % 9; }, 50},
                      HandRow{"MostlyNeverRead", [](int i) { return i % 4 == 0 ? 500 + i : 0; }, 40}),
    RowName<HandRow>);

// ---- Pacing by time ----------------------------------------------------------------------

// The work count is never reached (a pump every million units); the clock moves nStepMs
// each time it is read, so every call that can block seems to take that long. Past the
// pacer's interval, each one is followed by a pump: after every entry listed, after each
// open, between blocks. Without time passing, nothing is pumped. Results never change.
struct TimeRow {
    std::string name;
    std::uint64_t nStepMs;
    std::function<void(const CTempTree&)> make;
    Strings paths;
    std::string anchor;  // the pumps counted come right after the last such event
    int nMinPumps;
    int nMaxPumps;
    Groups groups;
};
void PrintTo(const TimeRow& row, std::ostream* os) { *os << row.name; }

class TimePacingTest : public PumpTest, public ::testing::WithParamInterface<TimeRow> {};

TEST_P(TimePacingTest, PumpsAfterSlowCallsWhateverTheWorkCount) {
    const TimeRow& row = GetParam();
    row.make(m_tree);
    g_nFakeStepMs = row.nStepMs;
    CRunSetup setup;
    setup.nPumpEvery = 1000000;
    const CTranscript t = Run(row.paths, setup);
    ASSERT_NE(LastIndexOf(t.events, row.anchor), t.events.size());
    const int nPumps = PumpsAfter(t.events, row.anchor);
    EXPECT_GE(nPumps, row.nMinPumps);
    EXPECT_LE(nPumps, row.nMaxPumps);
    if (row.nMaxPumps == 0) {
        EXPECT_EQ(Count(t.events, "pump"), 0);
    }
    EXPECT_EQ(t.groups, row.groups);
    EXPECT_EQ(t.events.back(), "1:Search Complete... ");
}

void MakeSixSizes(const CTempTree& tree) {
    for (int i = 0; i < 6; ++i) tree.MakeFile("d/f" + std::to_string(i), std::string(10 + i, 'x'));
}
void MakeOneBlockTwins(const CTempTree& tree) {
    tree.MakeFile("a/x", std::string(100, 'x'));
    tree.MakeFile("b/x", std::string(100, 'x'));
}
void MakeThreeBlockTwins(const CTempTree& tree) {
    tree.MakeFile("a/x", std::string(3 * kBlock, 'y'));
    tree.MakeFile("b/x", std::string(3 * kBlock, 'y'));
}

const std::string kListed = "2:0 files found, 0 same size sets found";
const std::string kComparingX = "1:Comparing x , x";
const Groups kPairX = {{"a/x", "b/x"}};
constexpr int kAny = 1 << 30;

INSTANTIATE_TEST_SUITE_P(
    Pump, TimePacingTest,
    ::testing::Values(
        // Six files and "." and "..": a pump after each entry.
        TimeRow{"ListingEntriesOf40Ms", 40, MakeSixSizes, {"d"}, kListed, 8, kAny, {}},
        TimeRow{"ListingWithoutTimePassing", 0, MakeSixSizes, {"d"}, kListed, 0, 0, {}},
        // Both files opened, each followed by a pump; the one block read ends the pair.
        TimeRow{"OpensOf40Ms", 40, MakeOneBlockTwins, {"a", "b"}, kComparingX, 2, kAny, kPairX},
        TimeRow{"OpensWithoutTimePassing", 0, MakeOneBlockTwins, {"a", "b"}, kComparingX, 0, 0, kPairX},
        // Two opens and the two full blocks before the last.
        TimeRow{"BlocksOf40Ms", 40, MakeThreeBlockTwins, {"a", "b"}, kComparingX, 4, kAny, kPairX},
        TimeRow{"BlocksWithoutTimePassing", 0, MakeThreeBlockTwins, {"a", "b"}, kComparingX, 0, 0, kPairX}),
    RowName<TimeRow>);

// ---- Slow file systems ---------------------------------------------------------------------

// Every call of the file layer that can block takes 100 ms on the pacer's clock, and the
// clock stands still otherwise, as on a FUSE or network file system that answers each
// call late. Whatever the run does (listing, examining, opening, reading, checking a
// stamp), no two such calls may pass without a pump or status update between them; the
// results are those of a run on a fast disk.
struct SlowRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    Strings paths;
    std::size_t nIndexFrom;
    bool bHandlers;        // status updates run a handler: memos are checked against stamps
    bool bMirror = false;  // the paths are searched in a FUSE mirror of the tree (bindfs)
};
void PrintTo(const SlowRow& row, std::ostream* os) { *os << row.name; }

class SlowCallsTest : public PumpTest, public ::testing::WithParamInterface<SlowRow> {
protected:
    // Set by the hook below: calls since the last pump or status update, the most seen.
    struct CSlowCalls {
        CBlockingCallHook pacer;
        int nSincePoint = 0;
        int nMost = 0;
        int nAll = 0;
    };
    static void SlowCall(void* pContext) {
        auto* p = static_cast<CSlowCalls*>(pContext);
        g_nFakeNowMs += 100;
        ++p->nAll;
        p->nMost = std::max(p->nMost, ++p->nSincePoint);
        if (p->pacer.pfn) p->pacer.pfn(p->pacer.pContext);
    }
    // The row's tree, and on mir a FUSE mirror of it when the row asks for one: there the
    // folders are kept during the run, and files below them opened a name at a time.
    void MakeRowTree() {
        GetParam().make(m_tree);
        if (!GetParam().bMirror) return;
        m_tree.MakeDir("mir");
        if (!m_mirror.MountMirror(m_tree.Root(), m_tree.Path("mir"))) GTEST_SKIP() << m_mirror.Why();
    }
    CMount m_mirror;  // unmounted before the tree goes

    static bool SlowCancelled(void* pContext) {
        auto* p = static_cast<CSlowCalls*>(pContext);
        return p->pacer.pfnCancelled && p->pacer.pfnCancelled(p->pacer.pContext);
    }
    // Wraps the run's own hook (the pacer's) from the first status line on.
    static void WrapAtFirstEvent(CRunSetup& setup, CSlowCalls& slow, bool& bHooked,
                                 std::function<void()> onEvent = nullptr) {
        setup.onEvent = [&slow, &bHooked, onEvent](const Strings&) {
            slow.nSincePoint = 0;
            if (!bHooked) {
                slow.pacer = SetBlockingCallHook({&SlowCall, &SlowCancelled, &slow});
                bHooked = true;
            }
            if (onEvent) onEvent();
        };
    }
};

TEST_P(SlowCallsTest, PumpsBetweenAnyTwoSlowCalls) {
    const SlowRow& row = GetParam();
    MakeRowTree();
    if (IsSkipped()) return;
    CRunSetup fast;
    fast.nPumpEvery = 1000000;
    fast.nIndexFrom = row.nIndexFrom;
    fast.bStatusHook = row.bHandlers;
    // The window thread's own calls are counted: with readers they would depend on timing.
    fast.bReadAhead = false;
    const CTranscript expected = Run(row.paths, fast);
    if (row.bMirror) {
        // Through the mirror (folders kept, names opened one at a time) as on the disk.
        Strings sourcePaths;
        for (const std::string& path : row.paths) sourcePaths.push_back(path.substr(4));
        Groups onDisk = Run(sourcePaths, fast).groups;
        for (auto& group : onDisk) {
            for (std::string& path : group) path = "mir/" + path;
        }
        EXPECT_EQ(expected.groups, onDisk);
        EXPECT_FALSE(onDisk.empty());
    }

    CSlowCalls slow;
    bool bHooked = false;
    CRunSetup setup = fast;
    setup.bStatusHook = setup.bPumpHook = true;
    WrapAtFirstEvent(setup, slow, bHooked);
    const CTranscript t = Run(row.paths, setup);
    EXPECT_TRUE(bHooked);
    EXPECT_GT(slow.nAll, 10);
    EXPECT_LE(slow.nMost, 1);
    EXPECT_EQ(t.groups, expected.groups);
    EXPECT_EQ(t.counters, expected.counters);
    EXPECT_EQ(SetBlockingCallHook({}).pfn, nullptr);  // the run took its hook away
    if (row.bMirror) {
        // Nothing of the mirror is held open after the run.
        EXPECT_EQ(umount2(m_tree.Path("mir").c_str(), 0), 0) << std::strerror(errno);
        m_mirror.Unmount();
    }
}

void MakeMixedTree(const CTempTree& tree) {
    tree.MakeFile("a/deep/er/x", std::string(3 * kBlock + 5, 'y'));
    tree.MakeFile("b/x", std::string(3 * kBlock + 5, 'y'));
    tree.MakeFile("b/y", std::string(3 * kBlock + 5, 'z'));
    tree.MakeFile("a/small", "twin");
    tree.MakeFile("b/small", "twin");
    tree.MakeHardLink("b/small", "b/small-link");
    tree.MakeSymlink("../a/deep", "b/deep-link");
    for (int i = 0; i < 6; ++i) tree.MakeFile("c/s" + std::to_string(i), std::string(10 + i, 'q'));
}
// Names as bytes: a newline, bytes that are no UTF-8, a leading dash, spaces, dots; a
// hidden name (".x") is passed over.
void MakeOddNames(const CTempTree& tree) {
    const std::string content(kBlock + 3, 'o');
    tree.MakeFile("odd/line\nbreak/\xff\xfe name", content);
    tree.MakeFile("odd/-dash/a..b.", content);
    tree.MakeFile("odd/ spaced /.x", std::string(kBlock + 3, 'p'));
    tree.MakeFile("odd/ spaced /x", std::string(kBlock + 3, 'p'));
}
void MakeLongChain(const CTempTree& tree) {
    MakeChain(tree, "chain", 40, 300);
    std::string copyOf7(300, 'c');  // as MakeChain makes its eighth file
    copyOf7[0] = 'H';
    copyOf7[1] = copyOf7[2] = 'A';
    tree.MakeFile("chain/copy", copyOf7);
}

INSTANTIATE_TEST_SUITE_P(
    Pump, SlowCallsTest,
    ::testing::Values(SlowRow{"MixedTree", MakeMixedTree, {"a", "b", "c"}, 16, false},
                      SlowRow{"MixedTreeWithHandlers", MakeMixedTree, {"a", "b", "c"}, 16, true},
                      SlowRow{"LongChainIndexed", MakeLongChain, {"chain"}, 0, true},
                      SlowRow{"LongChainPairByPair", MakeLongChain, {"chain"}, SIZE_MAX, false},
                      SlowRow{"MixedTreeInAMirror", MakeMixedTree, {"mir/a", "mir/b", "mir/c"}, 16, true, true},
                      SlowRow{"LongChainInAMirror", MakeLongChain, {"mir/chain"}, 0, false, true},
                      SlowRow{"OddNamesInAMirror", MakeOddNames, {"mir/odd"}, 16, true, true}),
    RowName<SlowRow>);

// ---- Handlers while a search runs ----------------------------------------------------------

// A handler runs at every pump and every status update of a search of n distinct files of
// one size, with some twins among them: the user pressing keys, scrolling, selecting.
// Whatever it does, the search costs the calls of a run without handlers, plus at most
// one look at each file for each handler that touched files it could not name, and a
// few calls for each file a handler named: never a look at every file for every handler.
// The rows are those of a run without handlers.
struct HandlerRow {
    std::string name;
    // Run at every event, the count of events so far given; it names what it touched.
    std::function<void(const CTempTree&, std::size_t nEvent)> handler;
    int nNamedTouches;     // files of the chain it names over the run
    int nAnywhereTouches;  // times it says it touched files unnamed
};
void PrintTo(const HandlerRow& row, std::ostream* os) { *os << row.name; }

class HandlerCostTest : public PumpTest, public ::testing::WithParamInterface<HandlerRow> {
protected:
    static constexpr int kFiles = 600;
    // Calls of the file layer per file in a run without handlers: the listing's stat,
    // then open, examine, read and close; twins open the reference once more.
    static constexpr int kCallsPerFile = 8;

    struct CCounted {
        CBlockingCallHook pacer;
        long nCalls = 0;
    };
    static void Counted(void* pContext) {
        auto* p = static_cast<CCounted*>(pContext);
        ++p->nCalls;
        if (p->pacer.pfn) p->pacer.pfn(p->pacer.pContext);
    }
    static bool Cancelled(void* pContext) {
        auto* p = static_cast<CCounted*>(pContext);
        return p->pacer.pfnCancelled && p->pacer.pfnCancelled(p->pacer.pContext);
    }
};

TEST_P(HandlerCostTest, CostsNoLookAtEveryFileForEveryHandler) {
    const HandlerRow& row = GetParam();
    MakeChain(m_tree, "chain", kFiles, 4096);
    for (int i = 0; i < 5; ++i) {
        std::string twin(4096, 'c');  // as MakeChain makes its file 100 + 7 i
        const int n = 100 + 7 * i;
        twin[0] = static_cast<char>('A' + n % 26);
        twin[1] = static_cast<char>('A' + n / 26 % 26);
        twin[2] = static_cast<char>('A' + n / 676 % 26);
        m_tree.MakeFile("chain/twin" + std::to_string(i), twin);
    }
    CRunSetup quiet;
    quiet.bStatusHook = quiet.bPumpHook = false;
    const CTranscript expected = Run({"chain"}, quiet);
    ASSERT_EQ(expected.groups.size(), 5u);

    CCounted counted;
    bool bHooked = false;
    CRunSetup busy;
    busy.touches = CHeadlessFront::Touches::Declared;
    std::size_t nEvents = 0;
    busy.onEvent = [&](const Strings&) {
        if (!bHooked) {
            counted.pacer = SetBlockingCallHook({&Counted, &Cancelled, &counted});
            bHooked = true;
        }
        row.handler(m_tree, ++nEvents);
    };
    const CTranscript t = Run({"chain"}, busy);
    EXPECT_GT(nEvents, static_cast<std::size_t>(kFiles));
    EXPECT_EQ(t.groups, expected.groups);
    EXPECT_EQ(t.counters, expected.counters);
    const long nFiles = kFiles + 5;
    EXPECT_LE(counted.nCalls, kCallsPerFile * nFiles + 6 * row.nNamedTouches + nFiles * row.nAnywhereTouches);
}

INSTANTIATE_TEST_SUITE_P(
    Pump, HandlerCostTest,
    ::testing::Values(
        // A key, a scroll, a click that selects: nothing on disk.
        HandlerRow{"KeyAtEveryPump", [](const CTempTree&, std::size_t) {}, 0, 0},
        // A Delete of a file outside the chain at every pump.
        HandlerRow{"OtherFileTrashedAtEveryPump",
                   [](const CTempTree& tree, std::size_t) { NoteFileTouched(tree.Path("elsewhere/x")); }, 0, 0},
        // A file of the chain named every 50 events (its bytes left as they are).
        HandlerRow{"ChainFileNamedEvery50",
                   [](const CTempTree& tree, std::size_t n) {
                       if (n % 50 == 0) NoteFileTouched(tree.Path("chain/c" + std::to_string(1000 + n / 50 % 600)));
                   },
                   60, 0},
        // A drop target acting on files Twinfind cannot name, ten times in the run.
        HandlerRow{"FilesTouchedUnnamedTenTimes",
                   [](const CTempTree&, std::size_t n) {
                       if (n % 150 == 0 && n <= 1500) NoteFilesTouchedAnywhere();
                   },
                   0, 10}),
    RowName<HandlerRow>);

// ---- Reads ahead on other threads ------------------------------------------------------------

// The first blocks that reader threads read stand for reads of the window's thread, at
// the point where it would have made them: with one reader, with three, or none, a run
// shows the same status lines, rows, counters and reports. A file taken away behind the
// engine's back (a handler that names nothing) is reported by whichever thread opens it.
struct ReaderRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    Strings paths;
    std::size_t nIndexFrom;
    std::string takeAway;  // removed at the first "Comparing" line, unnamed; "": none
};
void PrintTo(const ReaderRow& row, std::ostream* os) { *os << row.name; }

class ReaderTest : public PumpTest, public ::testing::WithParamInterface<ReaderRow> {};

TEST_P(ReaderTest, ShowsWhatTheWindowThreadAloneShows) {
    const ReaderRow& row = GetParam();
    row.make(m_tree);
    auto run = [&](bool bReadAhead, unsigned nReaders) {
        if (!row.takeAway.empty() && !m_tree.Exists(row.takeAway)) row.make(m_tree);
        CRunSetup setup;
        setup.nPumpEvery = 1000000;
        setup.nIndexFrom = row.nIndexFrom;
        setup.bPumpHook = false;
        setup.touches = CHeadlessFront::Touches::Declared;
        setup.bReadAhead = bReadAhead;
        setup.nReaders = nReaders;
        bool bTaken = false;
        setup.onEvent = [&](const Strings& events) {
            if (bTaken || row.takeAway.empty() || events.back().rfind("1:Comparing ", 0) != 0) return;
            bTaken = true;
            m_tree.Remove(row.takeAway);
        };
        return Run(row.paths, setup);
    };
    const CTranscript alone = run(false, 1);
    for (const unsigned nReaders : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(nReaders) + " readers");
        const CTranscript ahead = run(true, nReaders);
        EXPECT_EQ(ahead.events, alone.events);
        EXPECT_EQ(ahead.groups, alone.groups);
        EXPECT_EQ(ahead.counters, alone.counters);
        EXPECT_EQ(ahead.unreadable, alone.unreadable);
    }
    if (!row.takeAway.empty()) {
        EXPECT_FALSE(alone.unreadable.empty());
    }
}

void MakeDistinctChain(const CTempTree& tree) { MakeChain(tree, "chain", 300, 100); }
// Files that agree on their first three blocks, every fifth a copy of the one before:
// a reader's first block agrees with every other, the rest is read on the window's thread.
void MakeSharedPrefix(const CTempTree& tree) {
    const std::string head(3 * kBlock, 'h');
    std::string content;
    for (int i = 0; i < 30; ++i) {
        if (i % 5 != 4) content = head + "tail " + std::to_string(1000 + i);
        tree.MakeFile("pre/p" + std::to_string(1000 + i), content);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pump, ReaderTest,
    ::testing::Values(ReaderRow{"DistinctChainIndexed", MakeDistinctChain, {"chain"}, 16, ""},
                      ReaderRow{"DistinctChainPairByPair", MakeDistinctChain, {"chain"}, SIZE_MAX, ""},
                      ReaderRow{"ChainWithACopy", MakeLongChain, {"chain"}, 0, ""},
                      ReaderRow{"MixedTree", MakeMixedTree, {"a", "b", "c"}, 16, ""},
                      ReaderRow{"OddNames", MakeOddNames, {"odd"}, 16, ""},
                      ReaderRow{"SharedThreeBlockPrefix", MakeSharedPrefix, {"pre"}, 16, ""},
                      ReaderRow{"CandidateTakenAway", MakeDistinctChain, {"chain"}, 16, "chain/c1200"},
                      ReaderRow{"TwinTakenAway", MakeLongChain, {"chain"}, 16, "chain/copy"}),
    RowName<ReaderRow>);

// An abort in a pump stops the readers: each finishes at most the file it was reading
// and one it took before the pump returned, and the run ends without the files planned.
TEST_F(PumpTest, AbortStopsTheReaders) {
    MakeChain(m_tree, "chain", 400, 100);
    CHeadlessFront front;
    front.AddSearchPath(m_tree.Path("chain").c_str());
    CRunOptions options;
    options.nPumpEvery = 1;
    constexpr unsigned kReaders = 2;
    CStages run(front, options);
    run.Scan(m_tree.Path("chain"));
    std::size_t nReadAtAbort = 0;
    std::size_t nReadAfter = 0;
    {
        run.grouper.PlanReads();
        CReadAhead ahead(
            run.ctx, [&] { return run.grouper.NextToRead(); }, kReaders, 64);
        run.comparer.SetReadAhead(&ahead);
        int nPumps = 0;
        front.SetPumpHook(
            [&] {
                if (++nPumps != 120) return;
                // The readers have files planned: give them the processor until one is read.
                for (int i = 0; i < 500 && ahead.FilesRead() == 0; ++i) usleep(10000);
                g_search.bAbort = 1;
                nReadAtAbort = ahead.FilesRead();
            },
            CHeadlessFront::Touches::Declared);
        run.Group();
        EXPECT_EQ(g_search.bAbort, 1);
        run.comparer.SetReadAhead(nullptr);
        nReadAfter = ahead.FilesRead();  // the readers may still finish what they had
        EXPECT_GT(nReadAtAbort, 0u);
    }
    EXPECT_LE(nReadAfter, nReadAtAbort + 2 * kReaders);
    EXPECT_LT(nReadAtAbort, 400u);
}

// An abort that comes in a pump ends the run without another call of the file layer
// but the closing of a listing (files close on a thread of their own): on slow storage
// each call left would keep the user waiting. Nothing is reported unreadable on the way out. Tried at
// pumps spread over the whole run: listing, opening, reading.
TEST_P(SlowCallsTest, AbortInAPumpMakesNoMoreCalls) {
    const SlowRow& row = GetParam();
    MakeRowTree();
    if (IsSkipped()) return;
    CRunSetup setup;
    setup.nPumpEvery = 1000000;
    setup.nIndexFrom = row.nIndexFrom;
    // The pump at which the abort comes is counted from a first run: without readers,
    // whose share of the calls would move it from run to run.
    setup.bReadAhead = false;
    int nPumps = 0;
    {
        CSlowCalls slow;
        bool bHooked = false;
        WrapAtFirstEvent(setup, slow, bHooked);
        setup.bPumpHook = true;
        const CTranscript t = Run(row.paths, setup);
        nPumps = Count(t.events, "pump");
    }
    ASSERT_GT(nPumps, 4);
    for (const int nAt : {1, nPumps / 4, nPumps / 2, 3 * nPumps / 4, nPumps - 1}) {
        CSlowCalls slow;
        bool bHooked = false;
        int nSeen = 0;
        int nCallsAtAbort = -1;
        WrapAtFirstEvent(setup, slow, bHooked);
        setup.onEvent = [&, wrap = setup.onEvent](const Strings& events) {
            wrap(events);
            if (events.back() == "pump" && ++nSeen == nAt && !g_search.bAbort) {
                g_search.bAbort = 1;
                nCallsAtAbort = slow.nAll;
            }
        };
        const CTranscript t = Run(row.paths, setup);
        SCOPED_TRACE("abort at pump " + std::to_string(nAt));
        ASSERT_GE(nCallsAtAbort, 0);
        EXPECT_LE(slow.nAll - nCallsAtAbort, 1);
        EXPECT_TRUE(t.unreadable.empty());
        EXPECT_EQ(t.events.back(), "1:Search Aborted... ");
    }
}

}  // namespace

namespace {

// ---- The candidate read ahead of the reference ---------------------------------------------

// The reference a/ref has been read to its end against b/other (which differs only in
// its last bytes), so all its digests are known when c/cand comes. The candidate is then
// read ahead against them: one that differs in a known block never has the reference
// opened, which shows when the reference is taken away at the pair's "Comparing" line
// (behind the memo's back: the handler names nothing it touched). Equal digests
// prove nothing: an equal candidate is compared byte for byte, so a reference gone is
// reported and no group is formed, and one still there groups with it.
struct AheadRow {
    std::string name;
    std::size_t nChangedAt;  // the candidate differs from the reference at this byte; npos: equal
    bool bTakeAway;          // a/ref is removed at "Comparing ref , cand"
    Groups groups;
    Strings unreadable;
};
void PrintTo(const AheadRow& row, std::ostream* os) { *os << row.name; }

class ReadAheadTest : public ::testing::TestWithParam<AheadRow> {
protected:
    static Strings ComparedTexts(const CHeadlessFront& front) {
        Strings texts;
        for (const CHeadlessFront::CStatus& status : front.GetStatusHistory()) {
            const std::string text = status.strText.GetString();
            if (text.rfind("Comparing ", 0) == 0) texts.push_back(text);
        }
        return texts;
    }
    void SetUp() override { g_search.Reset(); }
    void TearDown() override { g_search.Reset(); }
    CTempTree m_tree;
};

TEST_P(ReadAheadTest, ReferenceIsReadOnlyWhenItsDigestsAgree) {
    const AheadRow& row = GetParam();
    constexpr std::size_t kSize = 3 * kBlock + 10;
    std::string content(kSize, 'r');
    for (std::size_t i = 0; i < kSize; i += 4099) content[i] = static_cast<char>('a' + i % 23);
    m_tree.MakeFile("a/ref", content);
    std::string other = content;
    other[kSize - 1] ^= 1;
    m_tree.MakeFile("b/other", other);
    std::string cand = content;
    if (row.nChangedAt != std::string::npos) cand[row.nChangedAt] ^= 1;
    m_tree.MakeFile("c/cand", cand);

    CHeadlessFront front;
    // A later file goes right after the first of its size: ref, other, cand.
    for (const char* rel : {"a", "c", "b"}) front.AddSearchPath(m_tree.Path(rel).c_str());
    // A handler that names nothing it touched: the memos hold.
    front.SetStatusHook(
        [&](int, const CString& text) {
            if (row.bTakeAway && std::string(text.GetString()) == "Comparing ref , cand") {
                ASSERT_EQ(unlink(m_tree.Path("a/ref").c_str()), 0);
            }
        },
        CHeadlessFront::Touches::Declared);
    CSearchRun(front).OnSearch();
    EXPECT_EQ(ComparedTexts(front), (Strings{"Comparing ref , other", "Comparing ref , cand"}));

    Groups groups;
    for (const CHeadlessFront::CRow& r : front.GetRows()) {
        if (r.nTag == 0) {
            groups.emplace_back();
        } else {
            groups.back().push_back(std::string(r.strText.GetString()).substr(m_tree.Root().size() + 1));
        }
    }
    Strings unreadable;
    for (const CHeadlessFront::CUnreadable& r : front.GetUnreadable()) {
        unreadable.push_back(std::string(r.strPath.GetString()).substr(m_tree.Root().size() + 1));
    }
    EXPECT_EQ(groups, row.groups);
    EXPECT_EQ(unreadable, row.unreadable);
}

INSTANTIATE_TEST_SUITE_P(
    Compare, ReadAheadTest,
    ::testing::Values(AheadRow{"DiffersInTheSecondBlock", kBlock + 7, true, {}, {}},
                      AheadRow{"DiffersInTheLastBytes", 3 * kBlock + 2, true, {}, {}},
                      AheadRow{"DiffersInTheFirstBlock", 5, true, {}, {}},
                      AheadRow{"EqualAndTheReferenceThere", std::string::npos, false, {{"a/ref", "c/cand"}}, {}},
                      AheadRow{"EqualButTheReferenceGone", std::string::npos, true, {}, {"a/ref"}}),
    RowName<AheadRow>);

}  // namespace
