// The list control as tables of actions and outcomes: each row plays mouse and key
// input (or program calls) on a five-row list, then checks every row's state and the
// notifications the parent received, in order.
#include <QLineEdit>
#include <QScrollBar>

#include "platform/window/imagelist.h"
#include "tests/window_fixture.h"

using namespace wt;

namespace {

// One-letter masks keep the tables below narrow enough to read as rows of states. A 0 in a table
// is a row with none of these bits.
constexpr UINT S = LVIS_SELECTED;
constexpr UINT F = LVIS_FOCUSED;
constexpr UINT D = LVIS_DROPHILITED;
constexpr UINT SF = S | F;

// One step of a test, carried out by ListFixture::Play. Which fields matter depends on the kind:
// Key uses key and mods, ClickEmpty uses mods alone, and SetState uses row, state and mask.
struct Act {
    enum Kind { Click, Press, Release, ClickEmpty, Drag, SmallDrag, RightClick, DoubleClick, Key, SetState, SetData };
    Kind kind;
    // With SetState, -1 stands for all rows at once.
    int row = 0;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    int key = 0;     // Key
    // SetData borrows this field for the item data it stores.
    UINT state = 0;  // SetState
    UINT mask = 0;   // SetState
};

Act ClickOn(int row, Qt::KeyboardModifiers m = Qt::NoModifier) { return {Act::Click, row, m}; }
// The 0 fills the row field, which Play does not read for keys: a key goes to the list, and the
// focused row decides what it acts on.
Act KeyPress(int key, Qt::KeyboardModifiers m = Qt::NoModifier) { return {Act::Key, 0, m, key}; }

// These four build expected notes. Only item changes carry states; the other three expect zeros,
// so a state sent along with a click or drag would fail the test.
Note Changed(int item, UINT from, UINT to) { return {LVN_ITEMCHANGED, item, from, to}; }
Note BeginDrag(int item) { return {LVN_BEGINDRAG, item, 0, 0}; }
Note RClick(int item) { return {NM_RCLICK, item, 0, 0}; }
Note DblClk(int item) { return {NM_DBLCLK, item, 0, 0}; }

// Gives each test a new, shown dialog whose list holds row0 to row4, with no row selected or
// focused and an empty notification record. Play turns table steps into input, and States reads
// back the result.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog object only holds a template id so far. Create needs that template
        // registered, so this has to come first.
        RegisterTestTemplates();
        ASSERT_TRUE(m_dlg.Create(IDD_SAMPLE));
        // Focus and the editor's isVisible check depend on the whole parent chain being shown.
        m_dlg.ShowWindow(SW_SHOW);
        m_pList = m_dlg.List();
        // A fatal failure here makes googletest skip the test body, so the bodies can use m_pList
        // without checking it. TearDown still runs.
        ASSERT_NE(m_pList, nullptr);
        LVCOLUMN col;
        // The mask names the fields that hold a value; here that is the width alone.
        col.mask = LVCF_WIDTH;
        col.cx = 150;
        m_pList->InsertColumn(0, &col);
        for (int i = 0; i < 5; ++i) m_pList->InsertItem(i, ("row" + std::to_string(i)).c_str());
        // Inserting rows may notify the parent as well, and tests should see only what they cause
        // themselves.
        m_dlg.m_notes.clear();
    }
    void TearDown() override { m_dlg.DestroyWindow(); }

    // In a Qt scroll area mouse events belong to the viewport, and item rectangles are in its
    // coordinates. Keys go to the scroll area widget itself, which is why Play uses both.
    QWidget* Viewport() { return static_cast<QAbstractScrollArea*>(m_pList->GetWidget())->viewport(); }
    QPoint RowPoint(int row) {
        RECT r;
        // This is EXPECT rather than ASSERT because ASSERT returns without a value and so works
        // only in void functions.
        EXPECT_TRUE(m_pList->GetItemRect(row, &r));
        // 40 pixels in is well inside the 150 wide column, and the middle of the height keeps
        // clear of the neighbouring rows.
        return QPoint(r.left + 40, (r.top + r.bottom) / 2);
    }
    // Needs at least one row, and a list short enough to leave room below the last one. With five
    // rows the point lies 6 pixels under row 4.
    QPoint EmptyPoint() {
        RECT r;
        m_pList->GetItemRect(m_pList->GetItemCount() - 1, &r);
        return QPoint(40, r.bottom + 6);
    }

    // Row positions are looked up when a step is played, not when the table is built. After a
    // deletion a row number therefore means the row that has that number now.
    void Play(const Act& a) {
        QWidget* vp = Viewport();
        switch (a.kind) {
        case Act::Click: Click(vp, RowPoint(a.row), a.mods); break;
        // The button stays down after this step. Other steps, such as a deletion, can come before
        // the matching Release.
        case Act::Press:
            SendMouse(vp, QEvent::MouseButtonPress, RowPoint(a.row), Qt::LeftButton, Qt::LeftButton, a.mods);
            break;
        case Act::Release:
            SendMouse(vp, QEvent::MouseButtonRelease, RowPoint(a.row), Qt::LeftButton, Qt::NoButton, a.mods);
            break;
        case Act::ClickEmpty: Click(vp, EmptyPoint(), a.mods); break;
        case Act::Drag:
        case Act::SmallDrag: {
            // With a drag distance of 10, Drag has dist 12: one move to 6 pixels, still too short
            // to count, then one to 40. SmallDrag has dist 1, so its moves go to 0 and 1 pixels
            // and never leave the distance.
            const QPoint from = RowPoint(a.row);
            const int dist = a.kind == Act::Drag ? QApplication::startDragDistance() + 2 : 1;
            // Far enough to pass rows below: a range selection would show.
            const QPoint to = from + QPoint(0, a.kind == Act::Drag ? std::max(dist, 40) : dist);
            SendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, a.mods);
            // A move is caused by no button, so the left button appears only among those held.
            SendMouse(vp, QEvent::MouseMove, from + QPoint(0, dist / 2), Qt::NoButton, Qt::LeftButton, a.mods);
            SendMouse(vp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, a.mods);
            SendMouse(vp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, a.mods);
            break;
        }
        case Act::RightClick: Click(vp, RowPoint(a.row), a.mods, Qt::RightButton); break;
        // This is the order in which Qt reports a double click: press, release, then a double
        // click event in place of the second press, then the last release.
        case Act::DoubleClick: {
            const QPoint p = RowPoint(a.row);
            Click(vp, p, a.mods);
            SendMouse(vp, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, a.mods);
            SendMouse(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, a.mods);
            break;
        }
        case Act::Key: QTest::keyClick(m_pList->GetWidget(), Qt::Key(a.key), a.mods); break;
        // Only bits in the mask are touched. State 0 with mask S clears the selection and leaves
        // focus and drop highlight as they are.
        case Act::SetState: m_pList->SetItemState(a.row, a.state, a.mask); break;
        case Act::SetData: m_pList->SetItemData(a.row, DWORD_PTR(a.state)); break;
        }
    }

    // Lists the states from row 0 down. The length equals the row count, so comparing two such
    // lists also catches a missing or extra row. The mask 0xFF reads the low eight bits.
    std::vector<UINT> States() {
        std::vector<UINT> v;
        for (int i = 0; i < m_pList->GetItemCount(); ++i) v.push_back(m_pList->GetItemState(i, 0xFF));
        return v;
    }

    CRecordingDialog m_dlg{IDD_SAMPLE};
    CListCtrl* m_pList = nullptr;
};

// Both sides of a comparison go through here, so the space after the last number does no harm. A
// failure then prints all rows on one line: three plain rows give "0 0 0 ".
std::string StatesText(const std::vector<UINT>& v) {
    std::string s;
    for (UINT u : v) s += std::to_string(u) + " ";
    return s;
}

// One table entry. The states need one value for each of the five rows, and the notes must match
// in full and in order, so an empty notes list demands silence. The name becomes part of the test
// name: keep it unique within its table, with only letters, digits and underscores.
struct ListRow {
    const char* name;
    std::vector<Act> setup;  // played first, not recorded
    std::vector<Act> actions;
    std::vector<UINT> states;
    std::vector<Note> notes;
};
// The row's name, not its bytes, in test names and failures.
void PrintTo(const ListRow& row, std::ostream* os) { *os << row.name; }

// Each table entry runs as its own test on a new fixture, so no entry sees the selection left by
// another.
class ListBehaviour : public ListFixture, public ::testing::WithParamInterface<ListRow> {};

TEST_P(ListBehaviour, StatesAndNotifications) {
    const ListRow& row = GetParam();
    for (const Act& a : row.setup) Play(a);
    // Setup steps notify the parent too. Dropping those notes here leaves only what the actions
    // cause.
    m_dlg.m_notes.clear();
    for (const Act& a : row.actions) Play(a);
    // States and notes are compared as text, so a failure shows readable rows instead of raw
    // bytes.
    EXPECT_EQ(StatesText(States()), StatesText(row.states));
    EXPECT_EQ(ToString(m_dlg.m_notes), ToString(row.notes));
}

const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

// The order of the notes is part of the contract. When a click moves from row 1 to row 3, row 1
// first loses selection (SF to F), then focus (F to 0), and row 3 gains both in one step.
// Shift-click selects the new range before the focus moves. A press on a selected row waits:
// release makes it the only selected row, while a drag keeps the whole selection. A Ctrl-click
// also sets the anchor, which is why Ctrl-click on 0 and then Shift-click on 2 selects rows 0 to
// 2.
INSTANTIATE_TEST_SUITE_P(
    Mouse, ListBehaviour,
    ::testing::Values(
        ListRow{"click_selects_only_that_row", {}, {ClickOn(2)}, {0, 0, SF, 0, 0}, {Changed(2, 0, SF)}},
        ListRow{"click_moves_the_selection",
                {ClickOn(1)},
                {ClickOn(3)},
                {0, 0, 0, SF, 0},
                {Changed(1, SF, F), Changed(1, F, 0), Changed(3, 0, SF)}},
        ListRow{"ctrl_click_adds_one_row",
                {ClickOn(1)},
                {ClickOn(3, Ctrl)},
                {0, S, 0, SF, 0},
                {Changed(1, SF, S), Changed(3, 0, SF)}},
        ListRow{"ctrl_click_on_selected_row_removes_it",
                {ClickOn(1), ClickOn(3, Ctrl)},
                {ClickOn(1, Ctrl)},
                {0, F, 0, S, 0},
                {Changed(3, SF, S), Changed(1, S, SF), Changed(1, SF, F)}},
        ListRow{"shift_click_selects_range_from_anchor",
                {ClickOn(1)},
                {ClickOn(3, Shift)},
                {0, S, S, SF, 0},
                {Changed(2, 0, S), Changed(3, 0, S), Changed(1, SF, S), Changed(3, S, SF)}},
        ListRow{"shift_click_upwards",
                {ClickOn(3)},
                {ClickOn(1, Shift)},
                {0, SF, S, S, 0},
                {Changed(1, 0, S), Changed(2, 0, S), Changed(3, SF, S), Changed(1, S, SF)}},
        ListRow{"shift_click_drops_rows_outside_the_range",
                {ClickOn(4), ClickOn(0, Ctrl)},
                {ClickOn(2, Shift)},
                {S, S, SF, 0, 0},
                {Changed(4, S, 0), Changed(1, 0, S), Changed(2, 0, S), Changed(0, SF, S), Changed(2, S, SF)}},
        ListRow{"click_below_last_row_deselects_every_row",
                {ClickOn(1), ClickOn(3, Shift)},
                {{Act::ClickEmpty}},
                {0, 0, 0, F, 0},
                {Changed(1, S, 0), Changed(2, S, 0), Changed(3, SF, F)}},
        ListRow{"press_on_selected_row_changes_nothing_yet",
                {ClickOn(1), ClickOn(3, Shift)},
                {{Act::Press, 2}},
                {0, S, S, SF, 0},
                {}},
        ListRow{"release_without_drag_selects_the_row_alone",
                {ClickOn(1), ClickOn(3, Shift)},
                {ClickOn(2)},
                {0, 0, SF, 0, 0},
                {Changed(1, S, 0), Changed(3, SF, F), Changed(3, F, 0), Changed(2, S, SF)}},
        ListRow{"press_on_unselected_row_selects_it_at_once",
                {ClickOn(1), ClickOn(3, Shift)},
                {{Act::Press, 4}},
                {0, 0, 0, 0, SF},
                {Changed(1, S, 0), Changed(2, S, 0), Changed(3, SF, F), Changed(3, F, 0), Changed(4, 0, SF)}},
        ListRow{"drag_of_selected_row_keeps_the_selection",
                {ClickOn(1), ClickOn(3, Shift)},
                {{Act::Drag, 2}},
                {0, S, S, SF, 0},
                {BeginDrag(2)}},
        ListRow{"drag_of_unselected_row_selects_it_then_drags",
                {ClickOn(1)},
                {{Act::Drag, 3}},
                {0, 0, 0, SF, 0},
                {Changed(1, SF, F), Changed(1, F, 0), Changed(3, 0, SF), BeginDrag(3)}},
        ListRow{"move_within_drag_distance_is_a_click",
                {ClickOn(1), ClickOn(3, Shift)},
                {{Act::SmallDrag, 2}},
                {0, 0, SF, 0, 0},
                {Changed(1, S, 0), Changed(3, SF, F), Changed(3, F, 0), Changed(2, S, SF)}},
        ListRow{"right_click_notifies_the_parent", {ClickOn(2)}, {{Act::RightClick, 2}}, {0, 0, SF, 0, 0}, {RClick(2)}},
        ListRow{"right_click_on_unselected_row_selects_it",
                {},
                {{Act::RightClick, 1}},
                {0, SF, 0, 0, 0},
                {Changed(1, 0, SF), RClick(1)}},
        ListRow{"double_click_selects_and_notifies",
                {},
                {{Act::DoubleClick, 2}},
                {0, 0, SF, 0, 0},
                {Changed(2, 0, SF), DblClk(2)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain keys move selection and focus together, with the same three notes as a click. Shift keeps
// the anchor: from row 1, two Downs select rows 1 to 3, and at each step the new row is selected
// before the focus reaches it. Ctrl moves the focus alone, and Ctrl+Space then selects the focused
// row without touching the others. Keys that would go past an end stop there, and a move that
// leads nowhere, such as Up on row 0, sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListBehaviour,
    ::testing::Values(ListRow{"down_moves_focus_and_selection",
                              {ClickOn(1)},
                              {KeyPress(Qt::Key_Down)},
                              {0, 0, SF, 0, 0},
                              {Changed(1, SF, F), Changed(1, F, 0), Changed(2, 0, SF)}},
                      ListRow{"up_at_the_top_stays", {ClickOn(0)}, {KeyPress(Qt::Key_Up)}, {SF, 0, 0, 0, 0}, {}},
                      ListRow{"shift_down_extends_from_the_anchor",
                              {ClickOn(1)},
                              {KeyPress(Qt::Key_Down, Shift), KeyPress(Qt::Key_Down, Shift)},
                              {0, S, S, SF, 0},
                              {Changed(2, 0, S), Changed(1, SF, S), Changed(2, S, SF), Changed(3, 0, S),
                               Changed(2, SF, S), Changed(3, S, SF)}},
                      ListRow{"ctrl_down_moves_the_focus_alone",
                              {ClickOn(1)},
                              {KeyPress(Qt::Key_Down, Ctrl)},
                              {0, S, F, 0, 0},
                              {Changed(1, SF, S), Changed(2, 0, F)}},
                      ListRow{"ctrl_space_toggles_the_focused_row",
                              {ClickOn(1), KeyPress(Qt::Key_Down, Ctrl)},
                              {KeyPress(Qt::Key_Space, Ctrl)},
                              {0, S, SF, 0, 0},
                              {Changed(2, F, SF)}},
                      ListRow{"end_goes_to_the_last_row",
                              {ClickOn(2)},
                              {KeyPress(Qt::Key_End)},
                              {0, 0, 0, 0, SF},
                              {Changed(2, SF, F), Changed(2, F, 0), Changed(4, 0, SF)}},
                      ListRow{"home_goes_to_the_first_row",
                              {ClickOn(2)},
                              {KeyPress(Qt::Key_Home)},
                              {SF, 0, 0, 0, 0},
                              {Changed(2, SF, F), Changed(2, F, 0), Changed(0, 0, SF)}},
                      ListRow{"page_down_stops_at_the_last_row",
                              {ClickOn(0)},
                              {KeyPress(Qt::Key_PageDown)},
                              {0, 0, 0, 0, SF},
                              {Changed(0, SF, F), Changed(0, F, 0), Changed(4, 0, SF)}},
                      ListRow{"page_up_stops_at_the_first_row",
                              {ClickOn(3)},
                              {KeyPress(Qt::Key_PageUp)},
                              {SF, 0, 0, 0, 0},
                              {Changed(3, SF, F), Changed(3, F, 0), Changed(0, 0, SF)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Values follow the field order of Act, so NoModifier and 0 only fill mods and key. Setting D | S
// on a row that is already SF reports SF to SF | D: the whole state, though one bit changed. With
// row -1 only rows that really change send a note, here row 2. A click that deselects clears just
// the S bit, so a drop highlight on row 1 outlives it.
INSTANTIATE_TEST_SUITE_P(Program, ListBehaviour,
                         ::testing::Values(ListRow{"set_item_state_notifies_whole_states",
                                                   {ClickOn(2)},
                                                   {{Act::SetState, 2, Qt::NoModifier, 0, D | S, D | S}},
                                                   {0, 0, SF | D, 0, 0},
                                                   {Changed(2, SF, SF | D)}},
                                           ListRow{"clearing_a_mark_notifies",
                                                   {{Act::SetState, 1, Qt::NoModifier, 0, D | S, D | S}},
                                                   {{Act::SetState, 1, Qt::NoModifier, 0, 0, D | S}},
                                                   {0, 0, 0, 0, 0},
                                                   {Changed(1, D | S, 0)}},
                                           ListRow{"setting_the_same_state_is_silent",
                                                   {ClickOn(2)},
                                                   {{Act::SetState, 2, Qt::NoModifier, 0, S, S}},
                                                   {0, 0, SF, 0, 0},
                                                   {}},
                                           ListRow{"all_rows_at_once",
                                                   {ClickOn(2)},
                                                   {{Act::SetState, -1, Qt::NoModifier, 0, 0, S}},
                                                   {0, 0, F, 0, 0},
                                                   {Changed(2, SF, F)}},
                                           ListRow{"user_data_change_notifies_with_zero_states",
                                                   {ClickOn(2)},
                                                   {{Act::SetData, 1, Qt::NoModifier, 0, 7}},
                                                   {0, 0, SF, 0, 0},
                                                   {Changed(1, 0, 0)}},
                                           ListRow{"click_deselection_keeps_drop_highlight_bit",
                                                   {{Act::SetState, 1, Qt::NoModifier, 0, D | S, D | S}},
                                                   {ClickOn(3)},
                                                   {0, D, 0, SF, 0},
                                                   {Changed(1, D | S, D), Changed(3, 0, SF)}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- item store ----

TEST_F(ListFixture, ItemStoreKeepsTextsImagesDataAndOrder) {
    LVITEM item;
    // Only fields named here are taken from the item. Image, data and state would otherwise not
    // reach the store.
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = 99;  // past the end: appended
    // The bytes FF and FE are never valid UTF-8. A store that passed the text through QString
    // would lose them, so this checks that paths come back byte for byte. The cast is there
    // because pszText is not const.
    item.pszText = const_cast<char*>("/srv/\xff\xfe bytes");
    item.iImage = 1;
    item.lParam = 1;
    // The item arrives selected and marked, which the parent must see as one change from 0.
    item.state = S | D;
    item.stateMask = S | D;
    m_dlg.m_notes.clear();
    // The result is the index the row really got, 5 after five rows, and not the 99 asked for.
    EXPECT_EQ(m_pList->InsertItem(&item), 5);
    EXPECT_EQ(ToString(m_dlg.m_notes), ToString({Changed(5, 0, S | D)}));
    EXPECT_STREQ(m_pList->GetItemText(5, 0), "/srv/\xff\xfe bytes");
    EXPECT_EQ(m_pList->GetItemData(5), 1u);
    // Inserting at the front moves the others down by one: row0 is now row 1, and the appended
    // item is row 6.
    EXPECT_EQ(m_pList->InsertItem(0, "first", 0), 0);
    EXPECT_STREQ(m_pList->GetItemText(1, 0), "row0");
    LVITEM text;  // as a kept label edit sets it
    text.pszText = const_cast<char*>("row0 renamed");
    // The message takes the row as its first parameter and the item's address as its second.
    EXPECT_EQ(m_pList->SendMessage(LVM_SETITEMTEXT, 1, reinterpret_cast<LPARAM>(&text)), TRUE);
    EXPECT_STREQ(m_pList->GetItemText(1, 0), "row0 renamed");
    // Five rows from SetUp, one appended and one put in front.
    EXPECT_EQ(m_pList->GetItemCount(), 7);
    // The search starts after the given index, so -1 includes row 0 and the last row, 6, has no
    // successor.
    EXPECT_EQ(m_pList->GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_EQ(m_pList->GetNextItem(2, LVNI_ALL), 3);
    EXPECT_EQ(m_pList->GetNextItem(6, LVNI_ALL), -1);
    // The selected row was inserted as row 5 and is found as row 6, so its state moved along with
    // it.
    EXPECT_EQ(m_pList->GetNextItem(-1, LVNI_SELECTED), 6);
    EXPECT_EQ(m_pList->GetSelectedCount(), 1u);
    // From here on the record should stay empty, which the check after the deletions relies on.
    m_dlg.m_notes.clear();
    EXPECT_TRUE(m_pList->DeleteItem(6));
    EXPECT_EQ(m_pList->GetNextItem(-1, LVNI_SELECTED), -1);
    // Six rows are left, 0 to 5, so the same index is now past the end and the call has to refuse
    // it.
    EXPECT_FALSE(m_pList->DeleteItem(6));
    EXPECT_TRUE(m_pList->DeleteAllItems());
    EXPECT_EQ(m_pList->GetItemCount(), 0);
    EXPECT_TRUE(m_dlg.m_notes.empty()) << "deletions raise no item change";
    // The message must give the same answer as the member function.
    EXPECT_EQ(m_pList->SendMessage(LVM_GETITEMCOUNT), 0);
}

// Points on each row must map back to that row, and points above the first or below the last must
// give -1 instead of the nearest row.
TEST_F(ListFixture, HitTestFindsRowsAndNothingBelowThem) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m_pList->HitTest(CPoint(RowPoint(i).x(), RowPoint(i).y())), i);
    const QPoint empty = EmptyPoint();
    EXPECT_EQ(m_pList->HitTest(CPoint(empty.x(), empty.y())), -1);
    // Three pixels above the viewport. Dividing a negative y by the row height rounds toward zero
    // in C++, so a careless hit test would report row 0 here.
    EXPECT_EQ(m_pList->HitTest(CPoint(5, -3)), -1);
    // Scrolled: row 0 is out of view, the top row is the first visible one.
    for (int i = 0; i < 40; ++i) m_pList->InsertItem(m_pList->GetItemCount(), "more");
    auto* area = static_cast<QAbstractScrollArea*>(m_pList->GetWidget());
    // The bar counts in rows, so 10 puts row 10 at the top. Qt clamps the value to the bar's
    // range, so this also needs the 40 inserts to have widened that range already.
    area->verticalScrollBar()->setValue(10);
    EXPECT_EQ(m_pList->HitTest(CPoint(40, 1)), 10);
}

TEST_F(ListFixture, ColumnWidthGoesThroughTheMessageAsLowWord) {
    EXPECT_EQ(m_pList->GetColumnWidth(0), 150);
    // The column goes in the first parameter and the width in the low word of the second, so 333
    // must arrive unchanged.
    m_pList->SendMessage(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(333, 0));
    EXPECT_EQ(m_pList->GetColumnWidth(0), 333);
    // The direct call has to set the same width that the message does.
    EXPECT_TRUE(m_pList->SetColumnWidth(0, 120));
    EXPECT_EQ(m_pList->GetColumnWidth(0), 120);
}

// The list keeps a pointer to the image list and not a copy, so the pointer has to be cleared when
// the image list is destroyed first.
TEST_F(ListFixture, ListLetsGoOfAnImageListThatGoesFirst) {
    CBitmap bmp;
    {
        // The inner block ends the image list's life while the list control is still in use.
        CImageList images;
        ASSERT_TRUE(images.Create(16, 16, ILC_MASK, 2, 0));
        m_pList->SetImageList(&images, LVSIL_SMALL);
        EXPECT_EQ(m_pList->GetImageList(LVSIL_SMALL), &images);
    }
    EXPECT_EQ(m_pList->GetImageList(LVSIL_SMALL), nullptr);
    m_pList->GetWidget()->repaint();  // draws without the gone image list
}

// ---- deleting many rows at once ----

struct DeleteRow {
    // Used as the test name, so it has to be unique in the table and made of letters, digits and
    // underscores.
    const char* name;
    std::vector<Act> setup;  // played first
    // Rows must be in range and strictly ascending. Otherwise DeleteItems refuses the whole set
    // and the list stays as it was.
    std::vector<int> rows;   // handed to DeleteItems
    bool bDone;              // its result
    std::vector<std::string> texts;
    // One state for each remaining row, read before the steps in after are played.
    std::vector<UINT> states;
    std::vector<Act> after;  // played after the deletion: where the anchor and a press went
    // Repeats the states above when there are no further steps.
    std::vector<UINT> statesAfter;
};
void PrintTo(const DeleteRow& row, std::ostream* os) { *os << row.name; }

class ListDeleteItems : public ListFixture, public ::testing::WithParamInterface<DeleteRow> {
protected:
    // Holds what one run left behind, so that the two ways of deleting can be compared field by
    // field.
    struct Outcome {
        std::vector<std::string> texts;
        std::string states;
        std::string statesAfter;
        std::string notes;
    };
    // bOneByOne: the same rows through DeleteItem, from the last up.
    Outcome Run(const DeleteRow& row, bool bOneByOne, BOOL* pDone) {
        for (const Act& a : row.setup) Play(a);
        // Only notes raised by the deletion itself should remain.
        m_dlg.m_notes.clear();
        if (bOneByOne) {
            // Going from the last row up keeps the smaller indices valid. For rows 0 and 1,
            // deleting 0 first would turn index 1 into the old row 2. This branch never writes to
            // pDone, so the caller may pass null.
            for (auto it = row.rows.rbegin(); it != row.rows.rend(); ++it) m_pList->DeleteItem(*it);
        } else {
            *pDone = m_pList->DeleteItems(row.rows);
        }
        Outcome o;
        // Taken before the later steps, because their clicks raise item changes of their own.
        o.notes = ToString(m_dlg.m_notes);
        for (int i = 0; i < m_pList->GetItemCount(); ++i) o.texts.push_back(m_pList->GetItemText(i, 0).GetString());
        o.states = StatesText(States());
        // The anchor and a pending press cannot be read directly. A Shift-click or a release shows
        // where they ended up.
        for (const Act& a : row.after) Play(a);
        o.statesAfter = StatesText(States());
        return o;
    }
};

// Runs the deletion through DeleteItems and checks it against the table, then repeats it row by
// row on a rebuilt list and expects the same outcome.
TEST_P(ListDeleteItems, RowsStatesAnchorAndPress) {
    const DeleteRow& row = GetParam();
    // Starts as the opposite of the expected result, so a run that failed to set it could not pass
    // by chance.
    BOOL bDone = !row.bDone;
    const Outcome o = Run(row, false, &bDone);
    EXPECT_EQ(bDone, row.bDone ? TRUE : FALSE);
    EXPECT_EQ(o.texts, row.texts);
    EXPECT_EQ(o.states, StatesText(row.states));
    EXPECT_EQ(o.statesAfter, StatesText(row.statesAfter));
    EXPECT_EQ(o.notes, "") << "a deletion raises no item change";
    // Refused sets stop here because DeleteItem has no such all-or-nothing rule. For rows 2 and 5
    // it would refuse 5 and still delete 2.
    if (!row.bDone) return;
    // Row by row, DeleteItem leaves the list the same.
    m_pList->DeleteAllItems();
    // Restores the five rows of SetUp, so the setup steps have the same starting point the second
    // time.
    for (int i = 0; i < 5; ++i) m_pList->InsertItem(i, ("row" + std::to_string(i)).c_str());
    const Outcome one = Run(row, true, nullptr);
    EXPECT_EQ(one.texts, o.texts);
    EXPECT_EQ(one.states, o.states);
    EXPECT_EQ(one.statesAfter, o.statesAfter);
}

// Ctrl+Up and Ctrl+Down move the focus without the anchor, so the setups can tell the two apart.
// In anchor_above_the_rows_stays the anchor is row 1 and the focus row 3. Deleting 2 and 4 brings
// the focus to index 2 and leaves the anchor at 1, so Shift-click on 0 selects rows 0 and 1. The
// last four entries are refused as a whole: even the valid row 2 in the set 2 and 5 stays.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListDeleteItems,
    ::testing::Values(DeleteRow{"no_rows",
                                {ClickOn(2)},
                                {},
                                true,
                                {"row0", "row1", "row2", "row3", "row4"},
                                {0, 0, SF, 0, 0},
                                {},
                                {0, 0, SF, 0, 0}},
                      DeleteRow{"every_row", {ClickOn(2)}, {0, 1, 2, 3, 4}, true, {}, {}, {}, {}},
                      // Row 3 goes; the focused row 1 is where a Shift-click range starts.
                      DeleteRow{"anchor_that_went_is_forgotten",
                                {ClickOn(3), KeyPress(Qt::Key_Up, Ctrl), KeyPress(Qt::Key_Up, Ctrl)},
                                {3},
                                true,
                                {"row0", "row1", "row2", "row4"},
                                {0, F, 0, 0},
                                {ClickOn(3, Shift)},
                                {0, S, S, SF}},
                      // The anchor (row 3) moves up by the two rows above it, apart from the focus.
                      DeleteRow{"anchor_moves_up_by_the_rows_before_it",
                                {ClickOn(3), KeyPress(Qt::Key_Up, Ctrl)},
                                {0, 1},
                                true,
                                {"row2", "row3", "row4"},
                                {F, S, 0},
                                {ClickOn(2, Shift)},
                                {0, S, SF}},
                      DeleteRow{"anchor_above_the_rows_stays",
                                {ClickOn(1), KeyPress(Qt::Key_Down, Ctrl), KeyPress(Qt::Key_Down, Ctrl)},
                                {2, 4},
                                true,
                                {"row0", "row1", "row3"},
                                {0, S, F},
                                {ClickOn(0, Shift)},
                                {SF, S, 0}},
                      DeleteRow{"states_move_with_their_rows",
                                {{Act::SetState, 1, Qt::NoModifier, 0, D | S, D | S},
                                 {Act::SetState, 2, Qt::NoModifier, 0, F, F},
                                 {Act::SetState, 4, Qt::NoModifier, 0, D | S, D | S}},
                                {0, 3},
                                true,
                                {"row1", "row2", "row4"},
                                {D | S, F, D | S},
                                {},
                                {D | S, F, D | S}},
                      // A press on a selected row selects that row alone on release, wherever it went.
                      DeleteRow{"press_follows_its_row",
                                {ClickOn(1), ClickOn(3, Shift), {Act::Press, 2}},
                                {0},
                                true,
                                {"row1", "row2", "row3", "row4"},
                                {S, S, SF, 0},
                                {{Act::Release, 1}},
                                {0, SF, 0, 0}},
                      DeleteRow{"press_on_a_row_that_went_ends",
                                {ClickOn(1), ClickOn(3, Shift), {Act::Press, 2}},
                                {2},
                                true,
                                {"row0", "row1", "row3", "row4"},
                                {0, S, SF, 0},
                                {{Act::Release, 1}},
                                {0, S, SF, 0}},
                      DeleteRow{"descending_rows_change_nothing",
                                {ClickOn(2)},
                                {3, 1},
                                false,
                                {"row0", "row1", "row2", "row3", "row4"},
                                {0, 0, SF, 0, 0},
                                {},
                                {0, 0, SF, 0, 0}},
                      DeleteRow{"a_row_twice_changes_nothing",
                                {ClickOn(2)},
                                {1, 1},
                                false,
                                {"row0", "row1", "row2", "row3", "row4"},
                                {0, 0, SF, 0, 0},
                                {},
                                {0, 0, SF, 0, 0}},
                      DeleteRow{"a_row_past_the_end_changes_nothing",
                                {ClickOn(2)},
                                {2, 5},
                                false,
                                {"row0", "row1", "row2", "row3", "row4"},
                                {0, 0, SF, 0, 0},
                                {},
                                {0, 0, SF, 0, 0}},
                      DeleteRow{"a_negative_row_changes_nothing",
                                {ClickOn(2)},
                                {-1, 2},
                                false,
                                {"row0", "row1", "row2", "row3", "row4"},
                                {0, 0, SF, 0, 0},
                                {},
                                {0, 0, SF, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The scroll range follows at once: a list scrolled far down shows its last rows.
TEST_F(ListFixture, DeleteItemsShrinksTheScrollRange) {
    for (int i = 5; i < 200; ++i) m_pList->InsertItem(i, ("row" + std::to_string(i)).c_str());
    auto* area = static_cast<QAbstractScrollArea*>(m_pList->GetWidget());
    // At the far end, the old scroll position lies beyond what the shorter list will allow.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    std::vector<int> rows;
    // Takes the even rows from 10 to 198, which is 95 of the 200, and leaves 105.
    for (int i = 10; i < 200; i += 2) rows.push_back(i);
    ASSERT_TRUE(m_pList->DeleteItems(rows));
    ASSERT_EQ(m_pList->GetItemCount(), 105);
    RECT r;
    // Index 104 is the last of the 105 rows.
    ASSERT_TRUE(m_pList->GetItemRect(104, &r));
    // Together with the next check this puts the whole last row inside the viewport, with no wait
    // for the event loop after the deletion.
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, Viewport()->height()) << "the last row is shown";
    EXPECT_GT(area->verticalScrollBar()->value(), 0) << "and the list is still scrolled";
    // Hit testing has to use the new scroll position as well, or it would disagree with the
    // rectangle.
    EXPECT_EQ(m_pList->HitTest(CPoint(40, (r.top + r.bottom) / 2)), 104);
    // Rows 0 to 9 stay, followed by the odd rows from 11. Index 10 is therefore row11, and index
    // 104 is 11 + 2 * 94 = 199.
    EXPECT_STREQ(m_pList->GetItemText(104, 0), "row199");
    EXPECT_STREQ(m_pList->GetItemText(10, 0), "row11");
}

// The row height is kept from one row to the next; a new font measures it anew.
TEST_F(ListFixture, RowsTakeTheHeightOfANewFont) {
    RECT before, after;
    // Measuring before the font changes makes sure that a kept height exists and could go stale.
    ASSERT_TRUE(m_pList->GetItemRect(1, &before));
    QFont font = m_pList->GetWidget()->font();
    // A QFont sized in pixels reports -1 as its point size, so the unit in use has to be the one
    // that is scaled.
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() * 3);
    else
        font.setPixelSize(font.pixelSize() * 3);
    // Qt tells the widget about the new font inside this call, so the next measurement must
    // already reflect it.
    m_pList->GetWidget()->setFont(font);
    ASSERT_TRUE(m_pList->GetItemRect(1, &after));
    // The font is three times as large, but only twice the height is demanded, since padding and
    // rounding need not grow with it.
    EXPECT_GT(after.bottom - after.top, 2 * (before.bottom - before.top));
    EXPECT_EQ(after.top, after.bottom - after.top) << "row 1 starts one new row height down";
}

// ---- drawing: what is highlighted ----

struct HighlightRow {
    // One drawing case: a row state and where the focus is, with the outcome expected on screen.
    const char* name;
    UINT state;
    // When false, the Go button takes the focus instead, so the dialog stays active and only the
    // list loses it.
    bool bListFocused;
    bool bHighlighted;
};
void PrintTo(const HighlightRow& row, std::ostream* os) { *os << row.name; }

class ListHighlight : public ListFixture, public ::testing::WithParamInterface<HighlightRow> {};

TEST_P(ListHighlight, RowIsDrawnHighlightedWhenItShould) {
    const HighlightRow& row = GetParam();
    // A widget has the keyboard focus only while its window is active, and activation arrives
    // through the event loop.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.GetWidget()));
    if (row.bListFocused)
        m_pList->SetFocus();
    else
        m_dlg.GetDlgItem(IDC_GO)->SetFocus();
    // Checks the precondition by itself, so a focus problem is not mistaken for a wrong colour.
    ASSERT_EQ(m_pList->GetWidget()->hasFocus(), row.bListFocused);
    // The mask covers the low eight bits, so the row has exactly the state in the table and
    // nothing left over.
    m_pList->SetItemState(2, row.state, 0xFF);
    // grab draws the viewport into a picture at once, with no need to wait for a paint event.
    const QImage shot = Viewport()->grab().toImage();
    RECT r;
    m_pList->GetItemRect(2, &r, LVIR_LABEL);
    // This is the colour of the active palette group. A selected row in an unfocused list must be
    // drawn in some other colour than this one.
    const QColor highlight = Viewport()->palette().color(QPalette::Active, QPalette::Highlight);
    // One pixel inside the label's left edge at half height, to sample the background in front of
    // the text.
    const QColor pixel = shot.pixelColor(r.left + 1, (r.top + r.bottom) / 2);
    EXPECT_EQ(pixel == highlight, row.bHighlighted) << pixel.name().toStdString();
}

// Selection alone shows in this colour only while the list has the focus. A drop highlight shows
// with or without it, because a drag may come from another control.
INSTANTIATE_TEST_SUITE_P(Drawing, ListHighlight,
                         ::testing::Values(HighlightRow{"selected_in_focused_list", S, true, true},
                                           HighlightRow{"selected_in_unfocused_list", S, false, false},
                                           HighlightRow{"drop_highlighted_in_unfocused_list", D, false, true},
                                           HighlightRow{"marked_in_unfocused_list", S | D, false, true},
                                           HighlightRow{"plain_row", 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFixture, SmallImageStandsLeftOfTheText) {
    // Fifteen red lines and a white one at the bottom. White is also the mask colour passed to Add
    // below, so that line becomes transparent.
    const char* const xpm[] = {"16 16 2 1",        ". c #FFFFFF",      "r c #FF0000",      "rrrrrrrrrrrrrrrr",
                               "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr",
                               "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr",
                               "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr",
                               "rrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrr", "................"};
    // LoadBitmap finds the picture by this id, so the registration has to come first.
    RegisterBitmapResource(9200, xpm);
    CBitmap bmp;
    ASSERT_TRUE(bmp.LoadBitmap(9200));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_MASK, 2, 0));
    // The result is the index of the new image, 0 in an empty list, and the item below refers to
    // it.
    EXPECT_EQ(images.Add(&bmp, RGB(255, 255, 255)), 0);
    m_pList->SetImageList(&images, LVSIL_SMALL);
    LVITEM item;
    // With only the image in the mask, the text of row 0 is left alone.
    item.mask = LVIF_IMAGE;
    item.iItem = 0;
    item.iImage = 0;
    m_pList->SetItem(&item);
    const QImage shot = Viewport()->grab().toImage();
    RECT row, label;
    m_pList->GetItemRect(0, &row);
    m_pList->GetItemRect(0, &label, LVIR_LABEL);
    EXPECT_GE(label.left, row.left + 16) << "the text starts after the image";
    // 8 pixels in is the middle of a 16 pixel wide image, and half the row height falls in its red
    // part.
    const QColor inImage = shot.pixelColor(row.left + 8, row.top + (row.bottom - row.top) / 2);
    EXPECT_EQ(inImage, QColor(255, 0, 0));
    // Detaches the list while the local image list still exists.
    m_pList->SetImageList(nullptr, LVSIL_SMALL);
}

// ---- label editing ----

struct EditRow {
    // One label edit of row 1: how it starts, how it ends, what the parent answers, and the texts
    // that result.
    const char* name;
    bool bByClick;    // click on the focused row's label, else F2
    int nEndKey;      // Qt::Key_Return or Qt::Key_Escape
    LRESULT nAnswer;  // the parent's answer to LVN_ENDLABELEDIT
    // What the parent is told, which is the typed text even when it goes on to refuse it.
    const char* pszReported;
    const char* pszFinal;
};
void PrintTo(const EditRow& row, std::ostream* os) { *os << row.name; }

class LabelEdit : public ListFixture, public ::testing::WithParamInterface<EditRow> {};

TEST_P(LabelEdit, EditStaysOnlyWhenTheParentSaysTrue) {
    const EditRow& row = GetParam();
    // Set before the edit starts, because the parent is asked as soon as the closing key is
    // handled.
    m_dlg.m_nEndEditAnswer = row.nAnswer;
    // Selects and focuses row 1. Both ways of starting an edit need a focused row.
    Play(ClickOn(1));
    auto* view = static_cast<QAbstractScrollArea*>(m_pList->GetWidget());
    if (row.bByClick) {
        // A second single click on the same label, now that its row has the focus. It does not
        // count as a double click, which would have its own event type.
        Play(ClickOn(1));
    } else {
        QTest::keyClick(view, Qt::Key_F2);
    }
    QLineEdit* editor = nullptr;
    // The editor need not open inside the click or key handler, so this runs the event loop for up
    // to 3 seconds until it shows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up anew on each pass and kept in the outer variable, which the steps after
            // the wait then use.
            editor = Viewport()->findChild<QLineEdit*>();
            return editor && editor->isVisible();
        },
        3000));
    // Typing has to replace the old label; without the selection it could be added to "row1".
    editor->selectAll();
    QTest::keyClicks(editor, "renamed");
    QTest::keyClick(editor, Qt::Key(row.nEndKey));
    // Exactly one report is expected. This must be fatal, since the next line reads the first
    // element.
    ASSERT_EQ(m_dlg.m_edits.size(), 1u);
    EXPECT_EQ(m_dlg.m_edits[0], row.pszReported);
    EXPECT_STREQ(m_pList->GetItemText(1, 0), row.pszFinal);
    EXPECT_TRUE(m_dlg.IsWindowVisible()) << "Enter and Esc in the editor are not dialog keys";
}

// A refused edit still reports "renamed", but the row goes back to "row1". A cancelled one reports
// no text, and even the answer TRUE must not change the row.
INSTANTIATE_TEST_SUITE_P(Edit, LabelEdit,
                         ::testing::Values(EditRow{"f2_kept", false, Qt::Key_Return, TRUE, "renamed", "renamed"},
                                           EditRow{"f2_refused", false, Qt::Key_Return, FALSE, "renamed", "row1"},
                                           EditRow{"f2_cancelled", false, Qt::Key_Escape, TRUE, "<null>", "row1"},
                                           EditRow{"click_on_focused_label_kept", true, Qt::Key_Return, TRUE, "renamed",
                                                   "renamed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shows that the style decides: the same key on a list made without LVS_EDITLABELS must open
// nothing.
TEST_F(ListFixture, NoEditorWithoutTheEditLabelsStyle) {
    CListCtrl plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 100, 100}, &m_dlg, 77));
    plain.InsertItem(0, "a");
    // F2 acts on the focused row, so without this the test would pass for the wrong reason.
    plain.SetItemState(0, SF, SF);
    QTest::keyClick(plain.GetWidget(), Qt::Key_F2);
    // findChild also looks through nested children, so an editor inside the viewport would be
    // found.
    EXPECT_EQ(plain.GetWidget()->findChild<QLineEdit*>(), nullptr);
    // A direct request from the program has to be refused as well, not just the key.
    EXPECT_FALSE(plain.EditLabel(0));
    // Ends the child window before the local object goes out of scope, while the parent dialog is
    // still alive.
    plain.DestroyWindow();
}

}  // namespace
