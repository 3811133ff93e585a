// The pump between status updates: the engine counts its units of work (a block pair
// compared, a pair of a chain looked at, a folder entry listed) and asks the front to
// pump its messages once every so many units. A unit takes microseconds on a warm cache,
// so the front is asked far more often than its own pump rate; asking is cheap.
#pragma once
#include "engine/search_front.h"

class CPumpPacer {
public:
    static constexpr unsigned kDefaultEvery = 16;

    explicit CPumpPacer(CSearchFront& front) : m_front(front) {}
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
        if (++m_nUnits < m_nEvery) return FALSE;
        m_nUnits = 0;
        return m_front.PumpMessages();
    }

private:
    CSearchFront& m_front;
    unsigned m_nEvery = kDefaultEvery;
    unsigned m_nUnits = 0;
};
