// A search front without a window, for tests and the command line: it owns the
// visited-directory list, holds the search paths, and records the rows, status texts,
// control states and unreadable folders and files the engine produces. Nothing is pumped.
//
// Notifications: SetStatus1 and SetStatus2 call the status hook (after recording the
// text), so a hook may set the abort flag or add a search path at a chosen update;
// PumpMessages calls the pump hook, if any. Each hook call is a handler run
// (touchedfiles.h): by default one that may have touched any file, as a test's hook
// that changes files behind the engine's back does; a hook set with Touches::Declared
// names what it touched itself, as the window's handlers do, or touched nothing (a key).
#pragma once
#include <functional>
#include <vector>

#include "engine/search_front.h"
#include "platform/core/cstring.h"

class CHeadlessFront : public CSearchFront {
public:
    struct CRow {
        CString strText;
        int nImage = 0;
        int nTag = 0;
        CFileSeen seen;  // of a file row
    };
    struct CStatus {
        int nLine = 0;  // 1 or 2
        CString strText;
    };
    struct CUnreadable {
        CString strPath;
        DWORD dwError = 0;
    };
    using StatusHook = std::function<void(int nLine, const CString& text)>;
    using PumpHook = std::function<void()>;
    enum class Touches { Anywhere, Declared };

    CHeadlessFront() = default;
    CHeadlessFront(const CHeadlessFront&) = delete;
    CHeadlessFront& operator=(const CHeadlessFront&) = delete;
    ~CHeadlessFront() override;  // releases the visited-directory list

    void AddSearchPath(const CString& path) { m_searchPaths.push_back(path); }
    // History of every status text; off for long runs, the current texts are kept anyway.
    void SetKeepStatusHistory(bool bKeep) { m_bKeepStatusHistory = bKeep; }
    void SetStatusHook(StatusHook hook, Touches touches = Touches::Anywhere) {
        m_statusHook = std::move(hook);
        m_statusTouches = touches;
    }
    // Runs at every PumpMessages, as a window's handlers would.
    void SetPumpHook(PumpHook hook, Touches touches = Touches::Anywhere) {
        m_pumpHook = std::move(hook);
        m_pumpTouches = touches;
    }

    void SetStatus1(const CString& text) override;
    void SetStatus2(const CString& text) override;
    void PumpMessages() override;
    void SetSearchControls(BOOL bIdle) override;
    int GetSearchPathCount() override { return static_cast<int>(m_searchPaths.size()); }
    CString GetSearchPath(int nIndex) override { return m_searchPaths.at(static_cast<size_t>(nIndex)); }
    void DeleteAllResultRows() override { m_rows.clear(); }
    void AutoSelectResults() override { ++m_nAutoSelectCount; }
    void AppendHeaderRow() override { m_rows.push_back({CString(), 0, 0, {}}); }
    void AppendFileRow(const CString& path, const CFileSeen& seen) override { m_rows.push_back({path, 1, 1, seen}); }
    void ReportUnreadable(const CString& path, DWORD dwError) override { m_unreadable.push_back({path, dwError}); }
    CFileEntry*& VisitedHead() override { return m_pVisited; }

    const std::vector<CRow>& GetRows() const { return m_rows; }
    const std::vector<CStatus>& GetStatusHistory() const { return m_statusHistory; }
    // Every report of an unreadable folder or file, in order.
    const std::vector<CUnreadable>& GetUnreadable() const { return m_unreadable; }
    // Every SetSearchControls argument, in order.
    const std::vector<BOOL>& GetControlStates() const { return m_controlStates; }
    const CString& GetStatus1() const { return m_strStatus1; }
    const CString& GetStatus2() const { return m_strStatus2; }
    int GetAutoSelectCount() const { return m_nAutoSelectCount; }
    // PumpMessages calls so far.
    long GetPumpCount() const { return m_nPumps; }

private:
    void RecordStatus(int nLine, const CString& text);

    std::vector<CString> m_searchPaths;
    std::vector<CRow> m_rows;
    std::vector<CStatus> m_statusHistory;
    std::vector<CUnreadable> m_unreadable;
    std::vector<BOOL> m_controlStates;
    CString m_strStatus1;
    CString m_strStatus2;
    int m_nAutoSelectCount = 0;
    long m_nPumps = 0;
    bool m_bKeepStatusHistory = true;
    StatusHook m_statusHook;
    PumpHook m_pumpHook;
    Touches m_statusTouches = Touches::Anywhere;
    Touches m_pumpTouches = Touches::Anywhere;
    CFileEntry* m_pVisited = nullptr;
};
