// Read ahead. In: the entries of the chains still to be grouped, in the order the
// comparison will ask for them (CGrouper::NextToRead). Out: for each file asked for, what
// an open and a read of its first block gave on a reader thread: its digest and stamp,
// the file itself still open (and its bytes when that block is all of it), or why it
// could not be opened. Dropped: files passed by before they were asked for, one
// whose read failed part-way (the comparison reads it itself), every result after an
// abort and when the run ends.
//
// The comparison asks for a file where it would open it (CComparer::CompareFiles): the
// reference of a chain's first pass, then each candidate in chain order; a candidate
// whose first block differs from the reference's known one is told apart without an
// open on the window's thread. Everything else stays there: the order of comparisons,
// the status lines, the rows, the aborts, and every byte comparison that makes two files
// identical (so a row's file is always seen as the comparison that listed it saw it).
// A result is what the window's thread would have read, had it opened the file then: it
// is used only while no handler touched that file since it was planned (touchedfiles.h).
//
// The readers take planned files in plan order from a queue of at most nAhead: on a warm
// cache a file's open, examination, read and close cost the kernel more than the
// comparison's own work, and on a network share the calls wait in parallel. Each reader
// has one block buffer and opens files relative to folders it keeps (keptfolders.h); a
// result hands the open file over, so that the comparison does not open it again, and
// the bytes of a file no longer than a first block (at most nAhead such results wait,
// 4 KiB each). A file the comparison asks for before
// a reader took it is left to the comparison, so the window's thread never waits behind
// a queue; one being read is waited for, pumping between waits. The readers' file calls
// go through the file layer with a blocking-call hook of their own thread (blocking.h)
// that only cancels: once the run ends or is called off, a reader makes no further call.
// A reader inside a call then is not waited for: on a network or FUSE file system one
// call may take seconds, or never end on a hung mount. It finishes on its own, closes
// what it opened, and touches only what it co-owns (CShared, its item) and its own
// thread's state; none of it needs a static object, so it may outlive the run, and even
// come back while the process exits.
#include "engine/read_ahead.h"

#include <cerrno>
#include <chrono>

#include "engine/compare.h"
#include "engine/file_entry.h"
#include "platform/core/blocking.h"
#include "platform/core/findfile.h"
#include "platform/core/keptfolders.h"
#include "platform/core/touchedfiles.h"

namespace {

// How long the window's thread waits for a reader before it offers a pump.
constexpr auto kWaitSlice = std::chrono::milliseconds(2);

}  // namespace

bool CReadAhead::CShared::CallsOff() {
    if (bCallsOff) return true;
    // The run's flag only while the run is sure to be there.
    const std::lock_guard<std::mutex> guard(runLock);
    return pRunCalledOff && *pRunCalledOff;
}

CReadAhead::CReadAhead(CRunContext& ctx, Source source, unsigned nReaders, std::size_t nAhead)
    : m_ctx(ctx),
      m_source(std::move(source)),
      m_nAhead(nAhead ? nAhead : 1),
      m_shared(std::make_shared<CShared>(ctx.calledOff, 0)) {
    StartReaders(nReaders);
}

void CReadAhead::StartReaders(unsigned nReaders) {
    if (!m_readers.empty() || nReaders == 0) return;
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->busy.assign(nReaders, false);
    }
    for (std::size_t i = 0; i < nReaders; ++i) {
        m_readers.emplace_back([shared = m_shared, i] { ReaderLoop(shared, i); });
    }
}

CReadAhead::~CReadAhead() {
    std::vector<bool> busy;
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->bStop = true;
        busy = m_shared->busy;
    }
    m_shared->bCallsOff = true;
    {
        const std::lock_guard<std::mutex> guard(m_shared->runLock);
        m_shared->pRunCalledOff = nullptr;
    }
    m_shared->work.notify_all();
    // A reader without an item sees the stop before any call: it ends at once. One with
    // an item may be inside a call that storage answers late, or never.
    for (std::size_t i = 0; i < m_readers.size(); ++i) {
        if (busy[i]) {
            m_readers[i].detach();
        } else {
            m_readers[i].join();
        }
    }
}

std::size_t CReadAhead::FilesRead() const {
    const std::lock_guard<std::mutex> lock(m_shared->lock);
    return m_shared->nFilesRead;
}

void CReadAhead::TopUp() {
    // The source walks entries on this thread; paths are copied here, so that a reader
    // never touches an entry.
    std::vector<std::shared_ptr<CItem>> planned;
    std::size_t nQueued;
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        nQueued = m_shared->items.size();
    }
    while (nQueued + planned.size() < m_nAhead) {
        const CFileEntry* pEntry = m_source();
        if (!pEntry) break;
        auto item =
            std::make_shared<CItem>(CItem{pEntry, FullPathInto(pEntry, m_path), pEntry->GetSize().Bytes(), pEntry->m_id,
                                          GetHandlerGeneration(), EState::Planned, false, CResult{}});
        planned.push_back(std::move(item));
    }
    if (planned.empty()) return;
    bool bWake;
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        for (auto& item : planned) m_shared->items.push_back(std::move(item));
        bWake = m_shared->nIdleReaders > 0;
    }
    // A wake-up is a system call: only for a reader that sleeps.
    if (bWake) m_shared->work.notify_all();
}

bool CReadAhead::Take(const CFileEntry* pEntry, CResult* pResult) {
    if (m_readers.empty() || m_ctx.Aborted()) return false;
    TopUp();
    CShared& shared = *m_shared;
    std::unique_lock<std::mutex> lock(shared.lock);
    // Whatever was planned before it was passed by: dropped, the readers go on after it.
    std::size_t nAt = 0;
    while (nAt < shared.items.size() && shared.items[nAt]->pEntry != pEntry) ++nAt;
    if (nAt == shared.items.size()) return false;
    shared.items.erase(shared.items.begin(), shared.items.begin() + static_cast<std::ptrdiff_t>(nAt));
    shared.nNextToStart = shared.nNextToStart > nAt ? shared.nNextToStart - nAt : 0;
    const std::shared_ptr<CItem> item = shared.items.front();
    shared.items.pop_front();
    if (item->state == EState::Planned) {
        // Not started: the caller is as quick to read it as a reader.
        if (shared.nNextToStart > 0) --shared.nNextToStart;
        lock.unlock();
        TopUp();
        return false;
    }
    if (shared.nNextToStart > 0) --shared.nNextToStart;
    while (item->state != EState::Done) {
        shared.bWindowWaits = true;
        shared.done.wait_for(lock, kWaitSlice);
        shared.bWindowWaits = false;
        if (item->state == EState::Done) break;
        // The window answers while a reader waits on slow storage; on an abort the
        // reader is left to its call (it co-owns the item).
        lock.unlock();
        m_ctx.pacer.TickTime();
        if (m_ctx.Aborted()) return false;
        lock.lock();
    }
    lock.unlock();
    TopUp();
    // A read that failed, or was called off: the caller reads the file itself.
    if (item->bReadError || item->result.dwError == ECANCELED) return false;
    // Read before a handler touched this file (or files it could not name): stale.
    if (!CRunContext::HoldsSince(item->nPlannedAt) &&
        (PathTouchGeneration(item->path) > item->nPlannedAt || LastTouchAnywhereGeneration() > item->nPlannedAt)) {
        return false;
    }
    *pResult = std::move(item->result);
    return true;
}

void CReadAhead::ReaderLoop(const std::shared_ptr<CShared>& pShared, std::size_t nReader) {
    CShared& shared = *pShared;
    // This thread's calls: never paced by the window, cancelled once the run ends. The
    // hook's context is co-owned: it outlives the hook, which goes before this returns.
    SetBlockingCallHook({nullptr, [](void* p) { return static_cast<CShared*>(p)->CallsOff(); }, &shared});
    {
        // A share of what the window's thread keeps: several readers live beside it.
        const CKeptFolders keptFolders(CKeptFolders::DefaultKeep() / 4);
        std::vector<unsigned char> buffer(kFirstBlock);
        std::unique_lock<std::mutex> lock(shared.lock);
        for (;;) {
            ++shared.nIdleReaders;
            shared.work.wait(lock, [&shared] { return shared.bStop || shared.nNextToStart < shared.items.size(); });
            --shared.nIdleReaders;
            if (shared.bStop || shared.CallsOff()) break;
            const std::shared_ptr<CItem> item = shared.items[shared.nNextToStart++];
            item->state = EState::Reading;
            shared.busy[nReader] = true;
            lock.unlock();
            ReadOne(*item, buffer.data());
            lock.lock();
            shared.busy[nReader] = false;
            item->state = EState::Done;
            ++shared.nFilesRead;
            if (shared.bWindowWaits) shared.done.notify_all();
        }
    }
    SetBlockingCallHook({});
}

void CReadAhead::ReadOne(CItem& item, unsigned char* pBuffer) {
    CReadFile& file = item.result.file;
    // Relative to its folder, kept by this reader: a name holds no separator.
    const std::size_t nSlash = item.path.rfind('/');
    const std::string_view folder =
        nSlash == std::string::npos ? std::string_view(".") : std::string_view(item.path.data(), nSlash ? nSlash : 1);
    const char* name = nSlash == std::string::npos ? item.path.c_str() : item.path.c_str() + nSlash + 1;
    if (!file.Open(folder, name, item.nSize, item.id)) {
        item.result.dwError = GetLastError();
        return;
    }
    file.GetStamp(&item.result.stamp);
    item.result.nLength = file.Read(pBuffer, kFirstBlock);
    if (file.HadError()) {
        item.bReadError = true;
        file.Close();
        return;
    }
    item.result.nDigest = DigestBlock(pBuffer, item.result.nLength);
    if (item.result.nLength == item.nSize && item.result.stamp.nSize == item.nSize && item.nSize > 0) {
        item.result.bytes.assign(pBuffer, pBuffer + item.result.nLength);
    }
}
