// Which installed face stands in for a template's face, and at what size.
#include "platform/window/qt/qt_dlgfont.h"

#include <QFontDatabase>

#include "platform/window/qt/qtconv.h"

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

QFont DialogFont(const char* pszFace, int nPoints) { return ChooseDialogFont(pszFace, nPoints, &FaceInstalled); }
