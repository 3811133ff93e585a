// Template registry and dialog units: a template's font gives the base units, and
// every position and size of the template is scaled by them.
#include "platform/window/dlgtemplate.h"

#include <map>

#include <QFont>
#include <QFontMetrics>
#include <QtMath>

#include "platform/window/qt/qt_dlgfont.h"

namespace {
std::map<UINT, DialogTemplate>& Templates() {
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}
}  // namespace

void RegisterDialogTemplate(const DialogTemplate& tmpl) { Templates()[tmpl.nID] = tmpl; }

const DialogTemplate* FindDialogTemplate(UINT nID) {
    auto it = Templates().find(nID);
    return it == Templates().end() ? nullptr : &it->second;
}

std::vector<UINT> RegisteredDialogTemplates() {
    std::vector<UINT> ids;
    for (const auto& entry : Templates()) ids.push_back(entry.first);
    return ids;
}

SIZE GetDialogBaseUnits(const DialogTemplate& tmpl) {
    const QFont font = DialogFont(tmpl.fontName, tmpl.fontPointSize);
    const QFontMetrics fm(font);
    // Average width over the 52 letters, rounded, as dialog managers measure it.
    const int n52 = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    SIZE s;
    s.cx = (n52 / 26 + 1) / 2;
    // A whole line as text is laid out: QFontMetrics::height() rounds ascent and descent
    // apart and can come out a pixel short, cutting the descenders of an 8-unit static.
    s.cy = qCeil(QFontMetricsF(font).height());
    return s;
}

RECT DialogUnitsToPixels(const DialogTemplate& tmpl, int x, int y, int cx, int cy) {
    const SIZE base = GetDialogBaseUnits(tmpl);
    RECT r;
    r.left = x * base.cx / 4;
    r.top = y * base.cy / 8;
    // Edges map one by one, so controls that touch in dialog units touch in pixels.
    r.right = (x + cx) * base.cx / 4;
    r.bottom = (y + cy) * base.cy / 8;
    return r;
}
