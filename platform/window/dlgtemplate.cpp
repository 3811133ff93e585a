// Template registry and dialog units: a template's font gives the base units, and
// every position and size of the template is scaled by them.
#include "platform/window/dlgtemplate.h"

#include <map>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include "platform/window/qtconv.h"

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

QFont DialogFont(const DialogTemplate& tmpl) {
    const int nPoints = tmpl.fontPointSize > 0 ? tmpl.fontPointSize : 8;
    if (tmpl.fontName && *tmpl.fontName) {
        QFont named(qtconv::toQString(tmpl.fontName), nPoints);
        if (QFontInfo(named).family().compare(named.family(), Qt::CaseInsensitive) == 0) return named;
    }
    // The template's face is missing here: the system's sans-serif at the same size.
    QFont fallback(QStringLiteral("sans-serif"), nPoints);
    fallback.setStyleHint(QFont::SansSerif);
    return fallback;
}

SIZE GetDialogBaseUnits(const DialogTemplate& tmpl) {
    const QFontMetrics fm(DialogFont(tmpl));
    // Average width over the 52 letters, rounded, as dialog managers measure it.
    const int n52 = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    SIZE s;
    s.cx = (n52 / 26 + 1) / 2;
    s.cy = fm.height();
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
