// The pump between status updates: the engine counts its units of work (a block pair
// compared, a pair of a chain looked at, a folder entry listed) and asks the front to
// pump its messages once every so many units, or sooner when kIntervalMs have passed
// since the last pump. A unit takes microseconds on a warm cache, so on a fast disk the
// count decides; on slow storage (a network or FUSE file system answering each call
// late) one unit may take longer than the interval, and the clock, read after every
// call that can block, decides. The clock is coarse and costs no system call.
#pragma once
#include <cstdint>

#include "engine/search_front.h"
#include "platform/core/pacing.h"
#include "platform/core/tickcount.h"

class CPumpPacer {
public:
    static constexpr unsigned kDefaultEvery = pacing::kPumpEveryUnits;
    static constexpr std::uint64_t kIntervalMs = pacing::kPumpIntervalMs;

    explicit CPumpPacer(CSearchFront& front) : m_front(front), m_nLastPumpMs(GetTickCount64Coarse()) {}
    CPumpPacer(const CPumpPacer&) = delete;
    CPumpPacer& operator=(const CPumpPacer&) = delete;

    // Units of work per pump; tests use small numbers to count pumps by work.
    void SetEvery(unsigned nUnits) {
        m_nEvery = nUnits ? nUnits : 1;
        m_nUnits = 0;
    }

    // One unit done. TRUE when the front pumped and its handlers may have run (and so
    // may have set the abort flag or changed files).
    BOOL Tick() {
        if (++m_nUnits < m_nEvery && !IntervalPassed()) return FALSE;
        return Pump();
    }
    // After a call that can block but is no unit of its own (an open): pumps only when
    // the interval has passed. Returns as Tick does.
    BOOL TickTime() { return IntervalPassed() ? Pump() : FALSE; }

private:
    bool IntervalPassed() { return GetTickCount64Coarse() - m_nLastPumpMs >= kIntervalMs; }
    BOOL Pump() {
        m_nUnits = 0;
        const BOOL bRan = m_front.PumpMessages();
        // From the end of the pump: its handlers' own time is no engine work.
        m_nLastPumpMs = GetTickCount64Coarse();
        return bRan;
    }

    CSearchFront& m_front;
    unsigned m_nEvery = kDefaultEvery;
    unsigned m_nUnits = 0;
    std::uint64_t m_nLastPumpMs;
};
