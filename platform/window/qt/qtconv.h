// Conversions between the layer's value types and Qt's: strings and bytes, rectangles,
// points, colours; the window layer converts its values through these. Layers above it
// reach the same conversions through platform/window/visibletext.h, which names no Qt type.
// Handles hold their Qt objects elsewhere (icons, bitmaps, device contexts: qt_gdi.h).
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
// Display text with the characters that would break, hide or garble a file name shown as
// visible symbols, so a name is drawn whole on one line: a line break (LF, NEL, U+2028,
// U+2029) becomes U+21B5, an arrow the sans-serif faces draw as large as a letter; any
// other C0 control c becomes its control picture U+2400 + c, DEL U+2421 and any other
// C1 control U+2426. With bKeepLineBreaks a LF stays a line break (templates break their
// lines with it).
inline QString toVisibleText(const CString& s, bool bKeepLineBreaks = false) {
    QString text = toQString(s);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            if (!bKeepLineBreaks) c = QChar(0x21B5);
        } else if (u == 0x85 || u == 0x2028 || u == 0x2029) {
            c = QChar(0x21B5);
        } else if (u < 0x20) {
            c = QChar(char16_t(0x2400 + u));
        } else if (u == 0x7F) {
            c = QChar(0x2421);
        } else if (u >= 0x80 && u <= 0x9F) {
            c = QChar(0x2426);
        }
    }
    return text;
}
// The same as UTF-8 bytes, for a name in a text that is put together as bytes and shown
// (a message box): the name's own line breaks cannot break the text's lines.
inline CString toVisibleUtf8(const CString& s) {
    const QByteArray b = toVisibleText(s).toUtf8();
    return CString(b.constData(), int(b.size()));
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
