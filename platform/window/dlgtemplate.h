// Dialog templates as data. Positions and sizes are dialog units; the layer converts
// them with the template font's average character width cx and height cy:
// x = du * cx / 4, y = du * cy / 8. The named font is used when the system has it; a
// missing Windows sans-serif face is stood in for by an installed face with its widths,
// any other by the system's sans-serif at the same point size. Raises no messages.
#pragma once
#include <vector>

#include "platform/core/wintypes.h"

enum class DialogControlKind {
    PushButton,  // BS_DEFPUSHBUTTON in style makes it the default push button
    AutoCheckBox,
    Static,    // SS_LEFT / SS_CENTER / SS_NOPREFIX in style; wraps at its width, \n breaks
    Icon,      // nIconID names the icon resource
    ListView,  // LVS_ styles in style; WS_EX_ACCEPTFILES in exStyle takes file drops
};

struct DialogControlTemplate {
    DialogControlKind kind;
    int nID;           // -1 for "no id" statics and icons
    const char* text;  // caption; "" for none
    int x, y, cx, cy;  // dialog units
    DWORD style;       // WS_TABSTOP, WS_GROUP, BS_, SS_, LVS_ bits, WS_BORDER, WS_VISIBLE...
    DWORD exStyle;
    UINT nIconID = 0;  // Icon only
};

struct DialogTemplate {
    UINT nID;
    const char* caption;
    int x, y, cx, cy;  // dialog units
    const char* fontName;
    int fontPointSize;
    DWORD style;                                  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER ...
    DWORD exStyle;                                // WS_EX_APPWINDOW ...
    std::vector<DialogControlTemplate> controls;  // template order = tab order
};

// Templates are registered by the resources before any dialog is created.
void RegisterDialogTemplate(const DialogTemplate& tmpl);
const DialogTemplate* FindDialogTemplate(UINT nID);
// The numbers of every registered template, in increasing order.
std::vector<UINT> RegisteredDialogTemplates();

// Pixel size of one dialog unit pair for a template's font, as (cx, cy) = average
// character width and the height of a line (rounded up); exposed so tests can place
// expectations.
SIZE GetDialogBaseUnits(const DialogTemplate& tmpl);
RECT DialogUnitsToPixels(const DialogTemplate& tmpl, int x, int y, int cx, int cy);
