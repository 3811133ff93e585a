// How long the engine goes without a chance to pump: a search of one tree with a front
// that notes the time at every status update and every PumpMessages call (the points
// where the window pumps), and the time from an abort to the end of the run.
//
//   pump_gap_bench TREE [ROUNDS]
//
// Per round, two searches. The first runs to the end: "search SECONDS GAPMS CALLS CPUGAPMS
// after TEXT" (the whole search, the longest stretch between two such points, their
// number, the longest such stretch in processor time, and what came just before the
// longest stretch). The second
// sets the abort flag at the first pump after half the first one's time, as the window's
// Abort button would: "abort LATENCYMS" (from the flag to the end of the run).
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/headless_front.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/core/touchedfiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// This thread's processor time in milliseconds: a stretch the machine's other load
// stretched shows here at its own length.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

class CTimingFront : public CHeadlessFront {
public:
    explicit CTimingFront(const char* tree) {
        SetKeepStatusHistory(false);
        AddSearchPath(tree);
    }
    // From now on, the first pump after tAbort sets the abort flag.
    void AbortAt(Clock::time_point tAbort) {
        m_bAbortArmed = true;
        m_tAbort = tAbort;
    }
    void Start() {
        m_tLast = Clock::now();
        m_cpuLast = ThreadCpuMs();
        m_gap = Clock::duration::zero();
        m_cpuGap = 0;
        m_nCalls = 0;
    }
    void SetStatus1(const CString& text) override {
        Note();
        m_strLast = text;
        CHeadlessFront::SetStatus1(text);
    }
    void SetStatus2(const CString& text) override {
        Note();
        m_strLast = text;
        CHeadlessFront::SetStatus2(text);
    }
    // Runs nothing, as the window's pump mostly does, until it plays the Abort click
    // (a handler that touches no file).
    void PumpMessages() override {
        const Clock::time_point now = Note();
        m_strLast = "(a pump)";
        if (!m_bAbortArmed || now < m_tAbort || g_search.bAbort) return;
        NoteHandlerRan();
        g_search.bAbort = 1;
        m_tAborted = now;
    }

    Clock::duration Gap() const { return m_gap; }
    // The longest stretch in this thread's processor time.
    double CpuGapMs() const { return m_cpuGap; }
    long Calls() const { return m_nCalls; }
    // What came just before the longest stretch: a status text or "(a pump)".
    const CString& GapAfter() const { return m_strGapAfter; }
    Clock::time_point Aborted() const { return m_tAborted; }

private:
    Clock::time_point Note() {
        const Clock::time_point now = Clock::now();
        if (now - m_tLast > m_gap) {
            m_gap = now - m_tLast;
            m_strGapAfter = m_strLast;
        }
        m_tLast = now;
        const double cpu = ThreadCpuMs();
        if (cpu - m_cpuLast > m_cpuGap) m_cpuGap = cpu - m_cpuLast;
        m_cpuLast = cpu;
        ++m_nCalls;
        return now;
    }

    Clock::time_point m_tLast;
    Clock::duration m_gap{};
    double m_cpuLast = 0;
    double m_cpuGap = 0;
    long m_nCalls = 0;
    bool m_bAbortArmed = false;
    Clock::time_point m_tAbort;
    Clock::time_point m_tAborted;
    CString m_strLast = "(the start)";
    CString m_strGapAfter;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: pump_gap_bench TREE [ROUNDS]\n", stderr);
        return 2;
    }
    const int nRounds = argc > 2 ? std::atoi(argv[2]) : 1;
    for (int i = 0; i < nRounds; ++i) {
        Clock::duration took;
        {
            CTimingFront front(argv[1]);
            CSearchRun run(front);
            const Clock::time_point t0 = Clock::now();
            front.Start();
            run.OnSearch();
            took = Clock::now() - t0;
            std::printf("search %.4f %.2f %ld %.2f after %s\n", Ms(took) / 1000, Ms(front.Gap()), front.Calls(),
                        front.CpuGapMs(), front.GapAfter().GetString());
        }
        {
            CTimingFront front(argv[1]);
            CSearchRun run(front);
            front.Start();
            front.AbortAt(Clock::now() + took / 2);
            run.OnSearch();
            const Clock::time_point tEnd = Clock::now();
            if (!g_search.bAbort) {
                std::printf("abort none\n");
            } else {
                std::printf("abort %.2f\n", Ms(tEnd - front.Aborted()));
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
