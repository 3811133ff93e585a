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
        // The file itself, still open, handed to the comparison so that it is opened once.
        CReadFile file;
        // Its bytes when the first block is the whole file (as listed and as examined), so
        // that the comparison does not read it again; else empty.
        std::vector<unsigned char> bytes;
    };
    // The next entry to read ahead, in the order the comparison will ask (nullptr: none
    // now); called on the window's thread only.
    using Source = std::function<CFileEntry*()>;

    // nReaders threads, at most nAhead files planned and not yet asked for.
    CReadAhead(CRunContext& ctx, Source source, unsigned nReaders = 1, std::size_t nAhead = 64);
    // Stops the readers (their calls still to come fail at once) and waits only for those
    // outside a read: one inside a call that storage answers late finishes on its own.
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

    // Starts nReaders threads when none run yet (a read-ahead made with none waits for
    // this: on a local disk readers pay only when reads miss the page cache). Until then
    // Take plans nothing and answers no.
    void StartReaders(unsigned nReaders);
    bool ReadersRunning() const { return !m_readers.empty(); }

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

    // What the readers share with the window's thread, co-owned by each reader: a reader
    // back from a call after the read-ahead has gone touches only this and its own item.
    struct CShared {
        explicit CShared(std::atomic<bool>& rRunCalledOff, unsigned nReaders)
            : pRunCalledOff(&rRunCalledOff), busy(nReaders, false) {}
        // Whether the readers' calls still to come fail at once: the run ends or was
        // called off.
        bool CallsOff();

        std::mutex lock;
        std::condition_variable work;              // items planned, or stop
        std::condition_variable done;              // an item read
        std::deque<std::shared_ptr<CItem>> items;  // planned, in order; guarded by lock
        std::size_t nNextToStart = 0;              // index in items; guarded
        std::size_t nFilesRead = 0;                // guarded
        bool bStop = false;                        // guarded
        unsigned nIdleReaders = 0;                 // readers waiting for work; guarded
        bool bWindowWaits = false;                 // the window's thread waits for a result; guarded
        std::atomic<bool> bCallsOff{false};        // the readers' calls still to come fail
        // The run's flag (CRunContext::calledOff) while the read-ahead lives, then nullptr.
        std::mutex runLock;
        const std::atomic<bool>* pRunCalledOff;  // guarded by runLock
        std::vector<bool> busy;                  // by reader: it holds an item; guarded by lock
    };

    // Plans files until nAhead are planned and not asked for.
    void TopUp();
    static void ReaderLoop(const std::shared_ptr<CShared>& pShared, std::size_t nReader);
    static void ReadOne(CItem& item, unsigned char* pBuffer);

    CRunContext& m_ctx;
    Source m_source;
    const std::size_t m_nAhead;
    std::string m_path;  // the window thread's path buffer
    const std::shared_ptr<CShared> m_shared;
    bool m_bSourceDry = false;  // the source gave nullptr last time
    std::vector<std::thread> m_readers;
};
