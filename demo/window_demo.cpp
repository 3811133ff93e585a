// A dialog of the window layer on a real X server: a template with labels, a list with
// images, buttons, a check box and status lines, for a look at it (scripts/demo_screenshot.sh).
//   window_demo [--quit-after MILLISECONDS]
#include <cstdlib>
#include <cstring>

#include <QTimer>

#include "platform/window/dialog.h"
#include "platform/window/dlgtemplate.h"
#include "platform/window/imagelist.h"
#include "platform/window/listctrl.h"
#include "platform/window/resources.h"
#include "platform/window/winapp.h"

namespace {

// These ids share one number space with the bare numbers the template and OnInitDialog use (1002,
// 1004, 1005, 1009, 1011), so a new control needs a number outside both sets.
constexpr UINT IDD_DEMO = 200;
constexpr UINT IDI_DEMO = 201;
constexpr UINT IDB_FOLDER = 202;
constexpr UINT IDB_PAGE = 203;
constexpr int IDC_LIST = 1000;
constexpr int IDC_STATUS1 = 1007;
constexpr int IDC_STATUS2 = 1008;
constexpr int IDC_ON_TOP = 1010;

// Set by main before the dialog exists and read once in OnInitDialog; 0 leaves the dialog open
// until the user closes it.
int g_nQuitAfterMs = 0;

// XPM layout: the header gives width, height, colours and characters per pixel, so 4 colour lines
// and 16 rows of 16 characters must follow. White is the colour OnInitDialog masks out, so no part
// of the drawing that should stay opaque may use it.
const char* const kFolderXpm[] = {
    "16 16 4 1",        ". c #FFFFFF",      "k c #000000",      "y c #FFFF00",      "o c #C0A000",
    "................", "................", ".kkkkk..........", "kyyyyyk.........", "kyyyyyykkkkkkkk.",
    "kyyyyyyyyyyyyyyk", "kyyyyyyyyyyyyyyk", "kyyyyyyyyyyyyyyk", "kyyyyyyyyyyyyyyk", "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk", "kyyyyyyyyyyyyyyk", "kooooooooooooook", ".kkkkkkkkkkkkkk.", "................",
    "................",
};

// The paper inside the outline is the same white as the surroundings, so it is masked too and
// shows the image list's background colour.
const char* const kPageXpm[] = {
    "16 16 3 1",        ". c #FFFFFF",      "k c #000000",      "g c #808080",      "..kkkkkkkk......",
    "..k......kk.....", "..k......k.k....", "..k.gggg.kkkk...", "..k.........k...", "..k.ggggggg.k...",
    "..k.........k...", "..k.ggggggg.k...", "..k.........k...", "..k.ggggggg.k...", "..k.........k...",
    "..k.ggggg...k...", "..k.........k...", "..kkkkkkkkkkk...", "................", "................",
};

// Transparency comes from the colour None here, so the icon needs no mask colour, unlike the two
// bitmaps.
const char* const kIconXpm[] = {
    "32 32 5 1",
    "  c None",
    "g c #00A000",
    "y c #FFFF00",
    "b c #0000FF",
    "w c #FFFFFF",
    "                                ",
    " gggggggggg                     ",
    " gggggggggg                     ",
    " gggggggggg                     ",
    " ggggyyyyyyyyyy                 ",
    " ggggyyyyyyyyyy                 ",
    " ggggyyyyyyyyyy                 ",
    " ggggyyyyyyyyyy                 ",
    " ggggyyyybbbbbbbbbb             ",
    " ggggyyyybbbbbbbbbb             ",
    "     yyyybbbbbbbbbb             ",
    "     yyyybbbbbbbbbb             ",
    "     yyyybbbbbbbbbb             ",
    "         bbbbbbbbbb             ",
    "         bbbbbbbbbb             ",
    "         bbbbbbbbbb             ",
    "                                ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                  wwwwwwwwwwww  ",
    "                                ",
    "                                ",
};

// Has to run before the dialog is shown, as CDemoDlg knows its template, icon and bitmaps by id
// alone.
void RegisterDemoResources() {
    RegisterIconResource(IDI_DEMO, kIconXpm);
    RegisterBitmapResource(IDB_FOLDER, kFolderXpm);
    RegisterBitmapResource(IDB_PAGE, kPageXpm);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD list = child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_EDITLABELS;
    // The lists run from 7 to 7 + 236 = 243 of the 250 width, which leaves the same margin of 7 on
    // both sides; the bottom buttons step by 60 (10, 70, 130, 190) and end at 240. Controls that
    // no code looks up have the id -1.
    RegisterDialogTemplate(DialogTemplate{
        IDD_DEMO,
        "Window layer demo",
        0,
        0,
        250,
        200,
        "MS Sans Serif",
        8,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER,
        WS_EX_APPWINDOW,
        {
            {DialogControlKind::PushButton, int(ID_HELP), "&Help", 186, 5, 56, 14, child | WS_TABSTOP, 0},
            {DialogControlKind::Icon, -1, "", 7, 4, 20, 20, child | SS_ICON, 0, IDI_DEMO},
            {DialogControlKind::AutoCheckBox, IDC_ON_TOP, "On Top", 100, 8, 50, 10, child | WS_TABSTOP, 0},
            {DialogControlKind::Static, -1, "Search Paths", 7, 26, 100, 8, child | SS_LEFT | WS_GROUP, 0},
            {DialogControlKind::ListView, IDC_LIST, "", 7, 36, 236, 50, list, WS_EX_ACCEPTFILES | WS_EX_STATICEDGE},
            {DialogControlKind::Static, -1, "Duplicates found", 7, 92, 100, 8, child | SS_LEFT | WS_GROUP, 0},
            {DialogControlKind::ListView, 1009, "", 7, 102, 236, 50, list & ~LVS_EDITLABELS, WS_EX_STATICEDGE},
            {DialogControlKind::Static, IDC_STATUS1, "Search Complete... ", 30, 156, 190, 8, child | SS_LEFT | WS_GROUP,
             0},
            {DialogControlKind::Static, IDC_STATUS2, "Files found: 12  Same-size sets: 3", 30, 166, 190, 8,
             child | SS_CENTER | WS_GROUP, 0},
            {DialogControlKind::PushButton, 1004, "Clear", 10, 180, 50, 14, child | WS_TABSTOP, 0},
            {DialogControlKind::PushButton, 1011, "Auto Select", 70, 180, 50, 14, child | WS_TABSTOP, 0},
            {DialogControlKind::PushButton, 1002, "Search", 130, 180, 50, 14, child | WS_TABSTOP, 0},
            {DialogControlKind::PushButton, 1005, "Delete Files", 190, 180, 50, 14, child | WS_TABSTOP, 0},
        }});
}

class CDemoDlg : public CDialog {
public:
    CDemoDlg() : CDialog(IDD_DEMO) {}

protected:
    // The order matters: the base class goes first, the list members are tied to their controls
    // before any call on them, and the image list is filled before rows refer to its images.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_paths.SubclassDlgItem(IDC_LIST, this);
        m_results.SubclassDlgItem(1009, this);
        static_cast<CButton*>(GetDlgItem(IDC_ON_TOP))->SetCheck(BST_CHECKED);
        SetIcon(LoadIconResource(IDI_DEMO), TRUE);
        // The size must match the 16 by 16 bitmaps; there is room for the two images added below,
        // with no growth asked for.
        m_images.Create(16, 16, ILC_MASK, 2, 0);
        m_images.SetBkColor(GetSysColor(COLOR_WINDOW));
        CBitmap folder, page;
        folder.LoadBitmap(IDB_FOLDER);
        page.LoadBitmap(IDB_PAGE);
        // The order of the two Add calls fixes the image numbers the rows use: 0 is the folder, 1
        // the page.
        m_images.Add(&folder, RGB(255, 255, 255));
        m_images.Add(&page, RGB(255, 255, 255));
        LVCOLUMN col;
        // The mask names the width as the only field set; the others hold no value.
        col.mask = LVCF_WIDTH;
        col.cx = 360;
        // A report list shows its rows through columns, so each needs column 0 even with the
        // header hidden.
        for (CListCtrl* l : {&m_paths, &m_results}) {
            l->InsertColumn(0, &col);
            l->SetImageList(&m_images, LVSIL_SMALL);
        }
        m_paths.InsertItem(0, "/home/user/Pictures", 0);
        m_paths.InsertItem(1, "/media/backup/Pictures", 0);
        // An empty string starts each group: rows 1 to 3 form one, rows 5 and 6 the other.
        const char* rows[] = {"",
                              "/home/user/Pictures/2019/beach.jpg",
                              "/media/backup/Pictures/2019/beach.jpg",
                              "/media/backup/old/beach (copy).jpg",
                              "",
                              "/home/user/Pictures/notes.txt",
                              "/media/backup/Pictures/notes.txt"};
        // The bound must equal the number of entries in rows.
        for (int i = 0; i < 7; ++i) {
            m_results.InsertItem(i, rows[i], rows[i][0] ? 1 : 0);
            // The item data tells file rows (1) from separators (0): row 0 is empty and gets 0,
            // row 1 is a path and gets 1.
            m_results.SetItemData(i, rows[i][0] ? 1 : 0);
        }
        // Marked rows, as Auto Select leaves them.
        for (int i : {2, 3, 6})
            m_results.SetItemState(i, LVIS_SELECTED | LVIS_DROPHILITED, LVIS_SELECTED | LVIS_DROPHILITED);
        // Ending the dialog this way makes DoModal return in InitInstance, just as closing it by
        // hand does.
        if (g_nQuitAfterMs > 0) QTimer::singleShot(g_nQuitAfterMs, [this] { EndDialog(IDCANCEL); });
        return TRUE;
    }

    void OnHelp() { AfxMessageBox("The demo has no help."); }

private:
    CListCtrl m_paths;
    CListCtrl m_results;
    // Both lists are given a pointer to this one image list, so it is a member and not a local of
    // OnInitDialog.
    CImageList m_images;

    DECLARE_MESSAGE_MAP()
};

// Handling the help command keeps the "&Help" button shown.
BEGIN_MESSAGE_MAP(CDemoDlg, CDialog)
    MapCommand(ID_HELP, &CDemoDlg::OnHelp),
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
public:
    // The whole program runs inside DoModal; FALSE then tells the framework to leave without
    // starting a main message loop.
    BOOL InitInstance() override {
        RegisterDemoResources();
        CDemoDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        return FALSE;
    }
};

// The framework finds the application through this global object, constructed before main runs,
// which is why main never names it.
CDemoApp theApp;

}  // namespace

int main(int argc, char** argv) {
    // Stopping one short keeps argv[i + 1] a real argument: a trailing --quit-after without a
    // value is ignored. Given twice, the last one wins, and text that is no number becomes 0,
    // which sets no timer.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0) g_nQuitAfterMs = std::atoi(argv[i + 1]);
    }
    return AfxWinMain(argc, argv);
}
