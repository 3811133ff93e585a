// One search run over the front's search paths. OnSearch runs these stages, in order,
// with one run context (run_context.h) and each stage's result handed to the next:
//   1. Start: a click during a run only sets the abort flag; otherwise the search state
//      is reset, the previous run's visited-directory list is released, the controls
//      show "Abort" and the result rows are deleted.
//   2. Scan (scanner.h): every search path in list order, the count read again after
//      each path; each folder entered goes on the visited-directory list and each file
//      into the run's size index (size_index.h).
//   3. Group (groups.h, compare.h): the size tree, taken from the index, is walked; the
//      files of each size are compared, each group's rows appended, the tree released.
//      Reader threads (read_ahead.h) read the first blocks the comparison asks for next.
//   4. Report: the final status text, the controls back to idle, Auto Select.
// The state of the run is the process-wide search state and the visited-directory list
// the front owns. What each stage keeps beside them (the visited folders by path and
// identity, the sizes in key order, what was read of each file) only speeds up the
// work, and is learnt anew whenever the list was changed by someone else.
//
// Notifications: the stages call the front's SetStatus1 and SetStatus2, which pump
// messages, so any handler of the front may run inside them; between status updates
// they call the front's PumpMessages every so many units of work (CPumpPacer), with the
// same effect. OnSearch runs all four stages, so it raises all of these.
#pragma once
#include "engine/run_context.h"
#include "engine/search_front.h"

class CSearchRun {
public:
    explicit CSearchRun(CSearchFront& front, const CRunOptions& options = {}) : m_front(front), m_options(options) {}
    CSearchRun(const CSearchRun&) = delete;
    CSearchRun& operator=(const CSearchRun&) = delete;

    // The "Search" command: aborts a run in progress, else runs a whole search.
    void OnSearch();

private:
    CSearchFront& m_front;
    const CRunOptions m_options;
};
