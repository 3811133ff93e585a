// The four dialog templates. In: nothing. Out: templates 102 (main), 100 (About),
// 136 (Welcome) and 132 (Instructions), every control in template (= tab) order.
// Dropped: the main template's control rectangles never show; the layout replaces them.
#include "res/templates.h"

#include "platform/window/dlgtemplate.h"
#include "platform/window/msgbox.h"
#include "platform/window/winmsg.h"
#include "res/maker.h"
#include "res/resource.h"

namespace {

// The bits that the push button, text and icon styles below build on. WS_VISIBLE belongs here
// because a child created without it stays hidden until something shows it.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr DWORD PUSH = CHILD | WS_TABSTOP | BS_PUSHBUTTON;
// Marks the button that Enter presses in a standard dialog. At most one button of a dialog should
// carry it; the main template has none, the other three have one each.
constexpr DWORD DEFPUSH = CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON;
// Texts have no WS_TABSTOP, so the Tab key passes over them wherever they stand in a template's
// list. WS_GROUP makes each one start a new group, which ends the arrow-key group of the controls
// before it.
constexpr DWORD LTEXT = CHILD | WS_GROUP | SS_LEFT;
constexpr DWORD CTEXT = CHILD | WS_GROUP | SS_CENTER;
constexpr DWORD ICON = CHILD | SS_ICON;

// The two lists: the search-paths list takes dropped files, the result list borrows
// the main window's image list.
constexpr DWORD PATH_LIST_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOLABELWRAP |
                                  LVS_EDITLABELS | LVS_ALIGNLEFT | LVS_NOCOLUMNHEADER;
// WS_EX_ACCEPTFILES is what lets folders be dropped on this list; the result list below goes
// without it.
constexpr DWORD PATH_LIST_EXSTYLE = WS_EX_STATICEDGE | WS_EX_ACCEPTFILES;
// Pins the combined bits, so that a changed constant or a lost flag stops the build. The window
// bits give 0x50810000 and the list-view bits 0x1 + 0x80 + 0x200 + 0x800 + 0x4000 = 0x4A81,
// together 0x50814A81. The extended style is 0x20000 + 0x10. A deliberate change of style has to
// change these numbers too.
static_assert(PATH_LIST_STYLE == 0x50814A81 && PATH_LIST_EXSTYLE == 0x00020010, "the template's styles");
// LVS_SHAREIMAGELISTS keeps the list view from destroying its image list when it is destroyed
// itself; the image list stays the property of the window that lent it. LVS_EDITLABELS is left
// out, unlike in the path list, so the rows cannot be edited in place.
constexpr DWORD RESULT_LIST_STYLE =
    CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHAREIMAGELISTS;
constexpr DWORD RESULT_LIST_EXSTYLE = WS_EX_STATICEDGE;

constexpr const char* FONT = "MS Sans Serif";
// DS_SETFONT says that the template names a font; without it the font name and size given beside
// it would not count. There is no WS_THICKFRAME, so these dialogs keep the size of their template,
// while the main window can be resized.
constexpr DWORD MODAL_DIALOG = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Fills one control entry by position. The closing 0 is the icon number, which stays unused here;
// IconControl below is the one that sets it.
DialogControlTemplate Control(DialogControlKind kind, int nID, const char* text, int x, int y, int cx, int cy,
                              DWORD style, DWORD exStyle = 0) {
    return {kind, nID, text, x, y, cx, cy, style, exStyle, 0};
}

// The image is chosen by nIconID in the last field, not by the text, which stays empty. The
// control itself gets IDC_STATIC, so it cannot be told from the other unnumbered controls by its
// number.
DialogControlTemplate IconControl(UINT nIconID, int x, int y, int cx, int cy) {
    return {DialogControlKind::Icon, IDC_STATIC, "", x, y, cx, cy, ICON, 0, nIconID};
}

// The list order is the Tab order and has nothing to do with the places: Help comes first although
// About lies to its left (x 45 against 198). Tab goes Help, path list, Search, Clear, About,
// result list, On Top, Auto Select, Delete Files. Moving a line here therefore changes how the
// keyboard walks the window. The status lines and labels have numbers of their own, so that code
// can find them and change their text.
DialogTemplate MainTemplate() {
    using K = DialogControlKind;
    // The values are read by position: number, caption, x, y, width, height, font, point size,
    // style, extended style, controls. Two swapped integers would still compile. The zero position
    // does not matter because DS_CENTER places the window.
    return {
        IDD_MAIN,
        "Twinfind",
        0,
        0,
        286,
        246,
        FONT,
        8,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER | DS_SETFONT,
        WS_EX_APPWINDOW,
        {
            Control(K::PushButton, int(ID_HELP), "&Help", 198, 4, 50, 14, PUSH),
            Control(K::ListView, IDC_PATH_LIST, "", 7, 30, 272, 50, PATH_LIST_STYLE, PATH_LIST_EXSTYLE),
            Control(K::Static, IDC_STATUS1, "Reset", 30, 178, 220, 8, LTEXT),
            Control(K::PushButton, IDC_SEARCH, "Search", 130, 224, 50, 14, PUSH),
            Control(K::Static, IDC_PATHS_LABEL, "Search Paths", 7, 20, 60, 8, LTEXT),
            Control(K::Static, IDC_RESULTS_LABEL, "Duplicates found", 7, 85, 60, 8, LTEXT),
            Control(K::PushButton, IDC_CLEAR, "Clear", 10, 224, 50, 14, PUSH),
            Control(K::PushButton, IDC_ABOUT, "About", 45, 4, 50, 14, PUSH),
            Control(K::Static, IDC_STATUS2, "Reset", 30, 190, 220, 8, LTEXT),
            Control(K::ListView, IDC_RESULT_LIST, "", 7, 95, 272, 78, RESULT_LIST_STYLE, RESULT_LIST_EXSTYLE),
            Control(K::AutoCheckBox, IDC_ON_TOP, "On Top", 120, 6, 40, 10, CHILD | WS_TABSTOP | BS_AUTOCHECKBOX),
            Control(K::PushButton, IDC_AUTO_SELECT, "Auto Select", 70, 224, 50, 14, PUSH),
            Control(K::PushButton, IDC_DELETE_FILES, "Delete Files", 190, 224, 50, 14, PUSH),
        }};
}

// The button numbers do not follow the labels: IDOK is the web site button and IDCANCEL is the one
// labelled OK. IDCANCEL is also the default button, so Enter and Escape both end in the same
// command in a standard dialog. A handler has to go by the number, not by the label.
DialogTemplate AboutTemplate() {
    using K = DialogControlKind;
    // Sizes are dialog units, in which a line of text is 8 high: the grant text has three lines,
    // 24 of its 27 units. A text that gains a line needs a taller rectangle and a shift of what
    // lies below. The margin is 7: the wide texts end at 7 + 319 = 326 of 333, the buttons at 126
    // + 21 = 147 of 154. The version text is a plain literal and does not follow
    // twinfind_version.h.
    return {IDD_ABOUT,
            "About Twinfind",
            0,
            0,
            333,
            154,
            FONT,
            8,
            MODAL_DIALOG,
            0,
            {
                IconControl(IDI_ABOUT, 156, 7, 20, 20),
                Control(K::Static, IDC_STATIC, "Twinfind Version 2.0", 43, 7, 90, 8, LTEXT | SS_NOPREFIX),
                Control(K::Static, IDC_STATIC, ABOUT_OWNERSHIP_TEXT, 191, 7, 119, 25, CTEXT),
                Control(K::PushButton, IDOK, "Visit our Web Site", 17, 126, 79, 21, PUSH | WS_GROUP),
                Control(K::Static, IDC_STATIC, MAKER_SITE, 35, 18, 94, 8, LTEXT),
                Control(K::Static, IDC_STATIC, ABOUT_WARRANTY_TEXT, 7, 38, 319, 18, CTEXT),
                Control(K::Static, IDC_STATIC, ABOUT_GRANT_TEXT, 7, 94, 319, 27, CTEXT),
                Control(K::Static, IDC_STATIC, ABOUT_LIABILITY_TEXT, 7, 63, 319, 26, CTEXT),
                Control(K::PushButton, IDCANCEL, "OK", 236, 126, 79, 21, DEFPUSH),
            }};
}

// The roles are the reverse of About: here IDOK goes on to the program and is the default, while
// IDCANCEL is the web site button. Code shared between the two dialogs must not assume that one
// number means the same in both.
DialogTemplate WelcomeTemplate() {
    using K = DialogControlKind;
    // DS_CENTER is added here because the shared modal style lacks it; About and Instructions do
    // not ask for it.
    return {IDD_WELCOME,
            "Welcome",
            0,
            0,
            209,
            93,
            FONT,
            8,
            MODAL_DIALOG | DS_CENTER,
            0,
            {
                Control(K::PushButton, IDOK, "Just run Twinfind", 119, 65, 83, 21,
                        DEFPUSH | BS_MULTILINE | BS_CENTER | WS_GROUP),
                Control(K::PushButton, IDCANCEL, "Visit our web site", 7, 65, 83, 21, PUSH),
                Control(K::Static, IDC_STATIC, WELCOME_COURTESY_TEXT, 18, 8, 172, 31, CTEXT),
                Control(K::Static, IDC_STATIC,
                        "Please visit our web site,\nand try our other free, and shareware applications.", 15, 40, 179,
                        18, CTEXT),
            }};
}

// The controls are not listed from top to bottom. Both BE CAREFUL lines come late in the list, but
// their y of 128 and 160 puts them under items 4 and 5. Item 5 ends at 142 + 18 = 160, exactly
// where its warning starts, so a longer text there means moving everything below it. Line breaks
// and indents are written into the strings, and each height must fit their count: item 2 has three
// lines, 24 of 26 units.
DialogTemplate InstructionsTemplate() {
    using K = DialogControlKind;
    // OK is the sole tab stop and the default button. Apart from it each control has the number
    // IDC_STATIC, so the texts cannot be looked up one by one and stay as written here.
    return {IDD_INSTRUCTIONS,
            "Instructions",
            0,
            0,
            352,
            276,
            FONT,
            8,
            MODAL_DIALOG,
            0,
            {
                Control(K::PushButton, IDOK, "OK", 149, 256, 54, 12, DEFPUSH | WS_GROUP),
                Control(K::Static, IDC_STATIC, "Twinfind Instructions", 36, 7, 80, 8, LTEXT),
                IconControl(IDI_ABOUT, 165, 7, 21, 20),
                Control(K::Static, IDC_STATIC, "Duplicate file location/removal tool ", 25, 16, 112, 8, LTEXT),
                Control(K::Static, IDC_STATIC, "1)  Run Twinfind, AND Explorer or My-Computer at the same time", 11, 38,
                        237, 10, LTEXT),
                Control(K::Static, IDC_STATIC,
                        "2)  Drag any combination of folders from Explorer into the  \"Search Paths\" list of "
                        "Twinfind\n     Note: The paths are searched in the order found in this list. If a path "
                        "appears twice, it will only\n               be searched once.",
                        11, 51, 309, 26, LTEXT),
                Control(K::Static, IDC_STATIC, INSTRUCTIONS_MAKER_TEXT, 210, 7, 119, 18, CTEXT),
                Control(K::Static, IDC_STATIC,
                        "3) Click the \"Search\" Button.  Twinfind will find all the duplicate files in the "
                        "specified directories.",
                        11, 83, 324, 8, LTEXT),
                Control(K::Static, IDC_STATIC,
                        "4) Duplicate files will be listed in the \"Duplicates Found\" window.\n     You can drag "
                        "files out of this window, and drop them where ever you want.  In a viewer, or other\n     "
                        "application, into a new folder,  or into the re-cycle bin. ",
                        11, 99, 324, 25, LTEXT),
                Control(K::Static, IDC_STATIC,
                        "5) The Auto-Select button will choose all the duplicate files in each group.  The first "
                        "file found in each\n     group will be un-selected.  This facilitates dragging duplicates "
                        "to the re-cycle bin.",
                        11, 142, 327, 18, LTEXT),
                Control(K::Static, IDC_STATIC,
                        "6) Clicking on the folder icon at the top of a group will auto-select just that group.", 11,
                        174, 253, 8, LTEXT),
                Control(K::Static, IDC_STATIC,
                        "7)  You can manually select files, one or more at a time, by clicking or ctrl-clicking on "
                        "them.",
                        11, 188, 287, 8, LTEXT),
                Control(K::Static, IDC_STATIC, "BE CAREFUL!  You can affect a lot of files at once this way...", 21,
                        128, 199, 8, LTEXT),
                Control(K::Static, IDC_STATIC, "BE CAREFUL!  You can affect a lot of files at once this way...", 21,
                        160, 199, 8, LTEXT),
                Control(K::Static, IDC_STATIC, "8)  You can  DELETE selected files by clicking the Delete Files button",
                        11, 203, 287, 8, LTEXT),
                Control(K::Static, IDC_STATIC, "9)  You can launch/display files by double clicking on them", 12, 218,
                        287, 8, LTEXT),
                Control(K::Static, IDC_STATIC,
                        "10)  Checking the \"On Top\" box will keep this program in front of others, to ease "
                        "dragging folders\n     from Explorer (or Pixtrove) running simultaneously.",
                        12, 231, 314, 18, LTEXT),
            }};
}

}  // namespace

// The templates are built when this runs, not as global objects, so they do not depend on the
// order in which globals are set up. RegisterTwinfindResources calls it first, ahead of the string
// and the images.
void RegisterTwinfindTemplates() {
    RegisterDialogTemplate(MainTemplate());
    RegisterDialogTemplate(AboutTemplate());
    RegisterDialogTemplate(WelcomeTemplate());
    RegisterDialogTemplate(InstructionsTemplate());
}
