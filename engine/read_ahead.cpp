// Read ahead. In: the entries of the chains still to be grouped, in the order the
// comparison will ask for them (CGrouper::NextToRead). Out: for each file asked for, what
// an open and a read of its first block gave on a reader thread: its digest and stamp, or
// why it could not be opened. Dropped: files passed by before they were asked for, one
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
// has one block buffer; results hold no file data. A file the comparison asks for before
// a reader took it is left to the comparison, so the window's thread never waits behind
// a queue; one being read is waited for, pumping between waits. The readers' file calls
// go through the file layer with a blocking-call hook of their own thread (blocking.h)
// that only cancels: once the run ends or is called off, a reader makes no further call.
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

CReadAhead::CReadAhead(CRunContext& ctx, Source source, unsigned nReaders, std::size_t nAhead)
    : m_ctx(ctx), m_source(std::move(source)), m_nAhead(nAhead ? nAhead : 1) {
    for (unsigned i = 0; i < (nReaders ? nReaders : 1); ++i) m_readers.emplace_back([this] { ReaderLoop(); });
}

CReadAhead::~CReadAhead() {
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = true;
    }
    m_bCallsOff = true;
    m_work.notify_all();
    for (std::thread& reader : m_readers) reader.join();
}

std::size_t CReadAhead::FilesRead() const {
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_nFilesRead;
}

void CReadAhead::TopUp() {
    // The source walks entries on this thread; paths are copied here, so that a reader
    // never touches an entry.
    std::vector<std::shared_ptr<CItem>> planned;
    std::size_t nQueued;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        nQueued = m_items.size();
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
        const std::lock_guard<std::mutex> lock(m_lock);
        for (auto& item : planned) m_items.push_back(std::move(item));
        bWake = m_nIdleReaders > 0;
    }
    // A wake-up is a system call: only for a reader that sleeps.
    if (bWake) m_work.notify_all();
}

bool CReadAhead::Take(const CFileEntry* pEntry, CResult* pResult) {
    if (m_ctx.Aborted()) return false;
    TopUp();
    std::unique_lock<std::mutex> lock(m_lock);
    // Whatever was planned before it was passed by: dropped, the readers go on after it.
    std::size_t nAt = 0;
    while (nAt < m_items.size() && m_items[nAt]->pEntry != pEntry) ++nAt;
    if (nAt == m_items.size()) return false;
    m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(nAt));
    m_nNextToStart = m_nNextToStart > nAt ? m_nNextToStart - nAt : 0;
    const std::shared_ptr<CItem> item = m_items.front();
    m_items.pop_front();
    if (item->state == EState::Planned) {
        // Not started: the caller is as quick to read it as a reader.
        if (m_nNextToStart > 0) --m_nNextToStart;
        lock.unlock();
        TopUp();
        return false;
    }
    if (m_nNextToStart > 0) --m_nNextToStart;
    while (item->state != EState::Done) {
        m_bWindowWaits = true;
        m_done.wait_for(lock, kWaitSlice);
        m_bWindowWaits = false;
        if (item->state == EState::Done) break;
        // The window answers while a reader waits on slow storage.
        lock.unlock();
        m_ctx.pacer.TickTime();
        const bool bAborted = m_ctx.Aborted();
        lock.lock();
        if (bAborted) return false;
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
    *pResult = item->result;
    return true;
}

void CReadAhead::ReaderLoop() {
    // This thread's calls: never paced by the window, cancelled once the run ends.
    SetBlockingCallHook({nullptr, [](void* p) { return static_cast<CReadAhead*>(p)->CallsOff(); }, this});
    // A share of what the window's thread keeps: several readers live beside it.
    const CKeptFolders keptFolders(CKeptFolders::DefaultKeep() / 4);
    std::vector<unsigned char> buffer(CComparer::kBlock);
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        ++m_nIdleReaders;
        m_work.wait(lock, [this] { return m_bStop || m_nNextToStart < m_items.size(); });
        --m_nIdleReaders;
        if (m_bStop || CallsOff()) break;
        const std::shared_ptr<CItem> item = m_items[m_nNextToStart++];
        item->state = EState::Reading;
        lock.unlock();
        ReadOne(*item, buffer.data());
        lock.lock();
        item->state = EState::Done;
        ++m_nFilesRead;
        if (m_bWindowWaits) m_done.notify_all();
    }
    lock.unlock();
    SetBlockingCallHook({});
}

void CReadAhead::ReadOne(CItem& item, unsigned char* pBuffer) {
    CReadFile file;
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
    item.result.nLength = file.Read(pBuffer, CComparer::kBlock);
    if (file.HadError()) {
        item.bReadError = true;
        return;
    }
    item.result.nDigest = DigestBlock(pBuffer, item.result.nLength);
}
