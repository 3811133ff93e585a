// Template registry and dialog units: a template's font gives the base units, and
// every position and size of the template is scaled by them.
#include "platform/window/dlgtemplate.h"

#include <map>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QtMath>

#include "platform/window/qt/qt_dlgfont.h"
#include "platform/window/qt/qtconv.h"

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

namespace {
// Faces of Windows dialog templates that installed faces stand in for: Liberation Sans
// and Arimo carry Arial's widths. The bitmap face "MS Sans Serif" (and the names that
// lead to it) is narrower than Arial at the same size, and the templates' longest lines
// were fitted to it: in Arial's widths at 8 points, "7)  You can manually select files..."
// needs 440 of the 431 pixels its 287 units give. Its stand-in is taken at 15/16 of the
// size, 10 pixels for 8 points at 96 dpi, where those lines fit with room to spare and a
// whole line, descenders included, fits the 12 pixels of the main window's status lines.
struct FaceSubstitute {
    const char* face;
    qreal dSizeFactor;
};
constexpr FaceSubstitute kSubstitutes[] = {
    {"MS Sans Serif", 15.0 / 16.0},
    {"MS Shell Dlg", 15.0 / 16.0},
    {"Microsoft Sans Serif", 15.0 / 16.0},
    {"Arial", 1.0},
    {"Helvetica", 1.0},
};
constexpr const char* kMetricSansFaces[] = {"Liberation Sans", "Arimo"};

bool FaceInstalled(const QString& family) { return QFontDatabase::hasFamily(family); }
}  // namespace

QFont ChooseDialogFont(const char* pszFace, int nPoints, bool (*pfnInstalled)(const QString& family)) {
    if (nPoints <= 0) nPoints = 8;
    const QString face = pszFace ? qtconv::toQString(pszFace) : QString();
    if (!face.isEmpty() && pfnInstalled(face)) return QFont(face, nPoints);
    for (const FaceSubstitute& s : kSubstitutes) {
        if (face.compare(QLatin1String(s.face), Qt::CaseInsensitive) != 0) continue;
        for (const char* stand : kMetricSansFaces) {
            if (!pfnInstalled(QLatin1String(stand))) continue;
            QFont font(QString::fromLatin1(stand));
            font.setPointSizeF(nPoints * s.dSizeFactor);
            return font;
        }
    }
    // No stand-in with the face's widths: the system's sans-serif at the same size.
    QFont fallback(QStringLiteral("sans-serif"), nPoints);
    fallback.setStyleHint(QFont::SansSerif);
    return fallback;
}

QFont DialogFont(const DialogTemplate& tmpl) {
    return ChooseDialogFont(tmpl.fontName, tmpl.fontPointSize, &FaceInstalled);
}

SIZE GetDialogBaseUnits(const DialogTemplate& tmpl) {
    const QFont font = DialogFont(tmpl);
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
