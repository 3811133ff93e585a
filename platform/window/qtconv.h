// Conversions between the layer's value types and Qt's: strings and bytes, rectangles,
// points, colours; the window and shell layers convert their values through these.
// Handles hold their Qt objects elsewhere (icons, bitmaps, device contexts: qt/qt_gdi.h).
// Paths are bytes: toQString is for display only and may be lossy; a string that must
// come back as the same bytes goes through fromQString only when it was typed by the user.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

namespace qtconv {

// Display text: invalid UTF-8 bytes become replacement characters.
inline QString toQString(const char* psz) { return QString::fromUtf8(psz ? psz : ""); }
inline QString toQString(const CString& s) { return QString::fromUtf8(s.GetString(), s.GetLength()); }
// Display text with its control characters made visible, so a file name is drawn whole:
// a newline becomes U+2424, any other C0 control c becomes U+2400 + c, DEL U+2421. With
// bKeepLineBreaks a newline stays a line break (templates break their lines with it).
inline QString toVisibleText(const CString& s, bool bKeepLineBreaks = false) {
    QString text = toQString(s);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            if (!bKeepLineBreaks) c = QChar(0x2424);
        } else if (u < 0x20) {
            c = QChar(char16_t(0x2400 + u));
        } else if (u == 0x7F) {
            c = QChar(0x2421);
        }
    }
    return text;
}
// Text the user typed (label edits): UTF-8 bytes.
inline CString fromQString(const QString& s) {
    const QByteArray b = s.toUtf8();
    return CString(b.constData(), int(b.size()));
}
// Exact bytes, for anything handed to the system.
inline QByteArray toBytes(const CString& s) { return QByteArray(s.GetString(), s.GetLength()); }
inline CString fromBytes(const QByteArray& b) { return CString(b.constData(), int(b.size())); }

// RECT is right/bottom exclusive; QRect's right()/bottom() are inclusive.
inline QRect toQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top)); }
inline CRect fromQRect(const QRect& r) { return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }
inline QPoint toQPoint(const POINT& p) { return QPoint(p.x, p.y); }
inline CPoint fromQPoint(const QPoint& p) { return CPoint(p.x(), p.y()); }

inline QColor toQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
inline COLORREF fromQColor(const QColor& c) { return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())); }

}  // namespace qtconv
