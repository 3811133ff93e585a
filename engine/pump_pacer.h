// The pump between status updates: the engine counts its units of work (a block pair
// compared, a pair of a chain looked at, a folder entry listed) and asks the front to
// pump its messages once every so many units, or sooner when kIntervalMs have passed
// since the last pump. A unit takes microseconds on a warm cache, so on a fast disk the
// count decides; on slow storage (a network or FUSE file system answering each call
// late) one unit may take longer than the interval, and the clock, read after every
// call of the file layer that can block (blocking.h, while a CBlockingCalls scope lives),
// decides. The clock is coarse and costs no system call. What the handlers of a pump
// did is told by the handler generation (touchedfiles.h), not by the pacer. Once one of
// its pumps has set the abort flag, the file layer's calls still to be made in the run
// fail at once, so that the run ends without waiting on slow storage.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/search_front.h"
#include "engine/search_state.h"
#include "platform/core/blocking.h"
#include "platform/core/pacing.h"
#include "platform/core/tickcount.h"

class CPumpPacer {
public:
    static constexpr unsigned kDefaultEvery = pacing::kPumpEveryUnits;
    static constexpr std::uint64_t kIntervalMs = pacing::kPumpIntervalMs;

    // rbCalledOff is set once a pump sees the abort flag: threads of the run read it.
    CPumpPacer(CSearchFront& front, CSearchState& state, std::atomic<bool>& rbCalledOff)
        : m_front(front), m_state(state), m_rbCalledOff(rbCalledOff), m_nLastPumpMs(GetTickCount64Coarse()) {}
    CPumpPacer(const CPumpPacer&) = delete;
    CPumpPacer& operator=(const CPumpPacer&) = delete;

    // Units of work per pump; tests use small numbers to count pumps by work.
    void SetEvery(unsigned nUnits) {
        m_nEvery = nUnits ? nUnits : 1;
        m_nUnits = 0;
    }

    // One unit done; pumps when its turn has come. A handler may have run inside (and set
    // the abort flag or touched files).
    void Tick() {
        if (++m_nUnits < m_nEvery && !IntervalPassed()) return;
        Pump();
    }
    // After a call that can block but is no unit of its own: pumps only when the
    // interval has passed.
    void TickTime() {
        if (IntervalPassed()) Pump();
    }

    // For its lifetime, every call of the file layer that can block on this thread ends
    // with TickTime, and none is made once a pump of the pacer set the abort flag.
    class CBlockingCalls {
    public:
        explicit CBlockingCalls(CPumpPacer& pacer)
            : m_previous(
                  SetBlockingCallHook({&CPumpPacer::AfterBlockingCall, &CPumpPacer::BlockingCallsCancelled, &pacer})) {
            pacer.m_bAbortedInPump = false;
        }
        ~CBlockingCalls() { SetBlockingCallHook(m_previous); }
        CBlockingCalls(const CBlockingCalls&) = delete;
        CBlockingCalls& operator=(const CBlockingCalls&) = delete;

    private:
        CBlockingCallHook m_previous;
    };

    // Whether a pump of the pacer set the abort flag: the run's calls are then called off.
    bool AbortedInPump() const { return m_bAbortedInPump; }

private:
    // The pumping flag for the length of one pump, however it is left.
    class CPumping {
    public:
        explicit CPumping(bool& rbPumping) : m_rbPumping(rbPumping) { m_rbPumping = true; }
        ~CPumping() { m_rbPumping = false; }
        CPumping(const CPumping&) = delete;
        CPumping& operator=(const CPumping&) = delete;

    private:
        bool& m_rbPumping;
    };

    static void AfterBlockingCall(void* pPacer) { static_cast<CPumpPacer*>(pPacer)->TickTime(); }
    // Not inside a pump: its handlers (a drop in) may still use the file layer.
    static bool BlockingCallsCancelled(void* pPacer) {
        const auto* p = static_cast<const CPumpPacer*>(pPacer);
        return p->m_bAbortedInPump && !p->m_bPumping;
    }

    bool IntervalPassed() { return GetTickCount64Coarse() - m_nLastPumpMs >= kIntervalMs; }
    void Pump() {
        // A handler that touches files inside the pump (a drop in) must not pump again.
        if (m_bPumping) return;
        const CPumping pumping(m_bPumping);
        m_nUnits = 0;
        const bool bAbortedBefore = m_state.bAbort != 0;
        m_front.PumpMessages();
        if (!bAbortedBefore && m_state.bAbort) m_bAbortedInPump = true;
        if (m_state.bAbort) m_rbCalledOff = true;
        // From the end of the pump: its handlers' own time is no engine work.
        m_nLastPumpMs = GetTickCount64Coarse();
    }

    CSearchFront& m_front;
    CSearchState& m_state;
    std::atomic<bool>& m_rbCalledOff;
    unsigned m_nEvery = kDefaultEvery;
    unsigned m_nUnits = 0;
    std::uint64_t m_nLastPumpMs;
    bool m_bPumping = false;
    bool m_bAbortedInPump = false;
};
