// The search run. In: the front's search paths, read in list order, the count read
// again after every path. Out: the result rows, the four counters and the final status.
// Dropped: the size tree (consumed by the grouping) and the previous run's data.
#include "engine/search_run.h"

#include <optional>

#include "engine/compare.h"
#include "engine/file_entry.h"
#include "engine/groups.h"
#include "engine/read_ahead.h"
#include "engine/scanner.h"
#include "engine/search_state.h"
#include "engine/size_index.h"
#include "platform/core/keptfolders.h"

void CSearchRun::OnSearch() {
    // 1. Start.
    if (g_search.bSearching) {
        // "Abort": this click came through the pump of the run in progress.
        g_search.bAbort = 1;
        return;
    }
    g_search.Reset();
    g_search.bSearching = 1;

    ReleaseEntries(m_front.VisitedHead());

    m_front.SetSearchControls(FALSE);
    m_front.DeleteAllResultRows();

    CRunContext ctx(m_front, g_search, m_options);
    // Scanning and grouping wait on the file system: the window answers by time after
    // every call that can block, however slow it is. Folders are kept for the run, so
    // that a file is opened relative to its folder, never by walking its whole path.
    const CPumpPacer::CBlockingCalls paced(ctx.pacer);
    const CKeptFolders keptFolders;

    // 2. Scan. A path added while a path is being scanned is scanned in this run.
    CSizeIndex sizes;
    bool bFoundRemote = false;
    {
        CScanner scanner(ctx);
        for (int i = 0; i < m_front.GetSearchPathCount(); ++i) scanner.Scan(m_front.GetSearchPath(i), sizes);
        bFoundRemote = scanner.FoundRemote();
    }

    // 3. Group. The tree is detached: the grouping releases it as it goes. Reader
    // threads read the first blocks of the files it will compare next.
    {
        CComparer comparer(ctx);
        CGrouper grouper(ctx, comparer);
        std::optional<CReadAhead> ahead;
        const unsigned nReaders = bFoundRemote ? ctx.options.nRemoteReaders : ctx.options.nReaders;
        if (ctx.options.bReadAhead && (nReaders > 0 || ctx.options.nColdReaders > 0)) {
            grouper.PlanReads();
            ahead.emplace(
                ctx, [&grouper] { return grouper.NextToRead(); }, nReaders);
            comparer.SetReadAhead(&*ahead);
        }
        grouper.EmitGroups(sizes.TakeTree());
    }

    // 4. Report.
    m_front.SetStatus1(g_search.bAbort ? "Search Aborted... " : "Search Complete... ");
    m_front.SetSearchControls(TRUE);
    g_search.bSearching = 0;
    m_front.AutoSelectResults();
}
