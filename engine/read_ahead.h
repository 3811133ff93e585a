// The read-ahead stage: reader threads open the files the comparison will ask for next,
// in the order it will ask, and read and digest their first blocks, so that the window's
// thread finds them read. See read_ahead.cpp.
//
// Raises no notifications itself; Take waits for a reader between pumps of the run's
// pacer, so any handler of the front may run inside it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/run_context.h"
#include "platform/core/fileid.h"
#include "platform/core/fileread.h"
#include "platform/core/wintypes.h"

struct CFileEntry;

class CReadAhead {
public:
    // What an open of one file and a read of its first block gave, on a reader thread.
    struct CResult {
        DWORD dwError = 0;  // why the open failed (as CReadFile::Open); 0: opened and read
        CFileStamp stamp;   // as examined at that open
        std::size_t nLength = 0;
        std::uint64_t nDigest = 0;
    };
    // The next entry to read ahead, in the order the comparison will ask (nullptr: none
    // now); called on the window's thread only.
    using Source = std::function<CFileEntry*()>;

    // nReaders threads, at most nAhead files planned and not yet asked for.
    CReadAhead(CRunContext& ctx, Source source, unsigned nReaders = 1, std::size_t nAhead = 64);
    // Stops the readers (their calls still to come fail at once) and waits for them.
    ~CReadAhead();
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // The result for pEntry when a reader has read it or is reading it (waited for,
    // pumping meanwhile); false when it was not planned, not started yet (then it is left
    // to the caller), read before a handler touched it, or the run was called off. The
    // results planned before pEntry are dropped.
    bool Take(const CFileEntry* pEntry, CResult* pResult);

    // Files the readers have opened so far (for tests).
    std::size_t FilesRead() const;

private:
    enum class EState { Planned, Reading, Done };
    struct CItem {
        const CFileEntry* pEntry;
        std::string path;
        std::uint64_t nSize;
        CFileId id;
        std::uint32_t nPlannedAt;  // the handler generation when it was planned
        EState state = EState::Planned;
        bool bReadError = false;  // the read failed: the caller reads it itself
        CResult result;
    };

    // Plans files until nAhead are planned and not asked for.
    void TopUp();
    void ReaderLoop();
    // Whether the readers' calls still to come fail at once: the run ends or was called off.
    bool CallsOff() const { return m_bCallsOff || m_ctx.calledOff; }
    static void ReadOne(CItem& item, unsigned char* pBuffer);

    CRunContext& m_ctx;
    Source m_source;
    const std::size_t m_nAhead;
    std::string m_path;  // the window thread's path buffer
    mutable std::mutex m_lock;
    std::condition_variable m_work;              // items planned, or stop
    std::condition_variable m_done;              // an item read
    std::deque<std::shared_ptr<CItem>> m_items;  // planned, in order; guarded by m_lock
    std::size_t m_nNextToStart = 0;              // index in m_items; guarded
    std::size_t m_nFilesRead = 0;                // guarded
    bool m_bStop = false;                        // guarded
    unsigned m_nIdleReaders = 0;                 // readers waiting for work; guarded
    bool m_bWindowWaits = false;                 // the window's thread waits for a result; guarded
    std::atomic<bool> m_bCallsOff{false};        // the readers' calls still to come fail
    bool m_bSourceDry = false;                   // the source gave nullptr last time
    std::vector<std::thread> m_readers;
};
