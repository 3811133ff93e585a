// Every text of every dialog is readable. Each registered template is built as the
// program builds it; every static text, push button and check box must hold its whole
// text, laid out in the dialog's font and wrapped where the control wraps. The main
// window's controls are checked where its layout puts them. Icons are drawn from images
// of the screen's scale, and the status lines show descenders and control characters.
// ctest runs this at scale 1 and at scale 2 (QT_SCALE_FACTOR), and at 120 and 144 dpi
// unscaled (QT_FONT_DPI), where the faces grow and the main window's pixels do not.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/layout.h"
#include "platform/window/dialog.h"
#include "platform/window/dlgtemplate.h"
#include "platform/window/imagelist.h"
#include "platform/window/qt/qt_controls.h"
#include "platform/window/qt/qt_dialog.h"
#include "platform/window/qt/qt_dlgfont.h"
#include "platform/window/qt/qt_gdi.h"
#include "platform/window/qt/qt_imagelist.h"
#include "platform/window/qt/qt_wndport.h"
#include "platform/window/resources.h"
#include "res/resource.h"

namespace {

// The main window at the smallest client size its minimum tracking size leaves.
constexpr int kMainClientWidth = 400;
constexpr int kMainClientHeight = 360;

qreal ScaleAsked() {
    const QByteArray v = qgetenv("QT_SCALE_FACTOR");
    return v.isEmpty() ? 1.0 : v.toDouble();
}

std::string Name(const QString& s) { return s.toStdString(); }

// The main window's controls stand where the layout puts them, not at the template's
// rectangles, which never show.
void PlaceAsLaidOut(CDialog& dlg) {
    for (const LayoutStep& step : ComputeMainLayout(kMainClientWidth, kMainClientHeight, 16)) {
        if (step.action != LayoutAction::Move) continue;
        if (CWnd* p = dlg.GetDlgItem(step.nID)) p->MoveWindow(step.x, step.y, step.cx, step.cy);
    }
}

// A built dialog of a template; the main window's controls laid out.
struct BuiltDialog {
    explicit BuiltDialog(UINT nID) : dlg(nID) {
        bCreated = dlg.Create(nID) != FALSE;
        if (bCreated && nID == IDD_MAIN) PlaceAsLaidOut(dlg);
    }
    ~BuiltDialog() {
        if (bCreated) dlg.DestroyWindow();
    }
    QList<QWidget*> Controls() const { return dlg.GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }
    CDialog dlg;
    bool bCreated = false;
};

// Where the text of a control must stay, and where it lands when laid out as the
// control draws it.
struct TextRoom {
    QString text;
    QRect room;
    QRect need;
};

TextRoom StaticRoom(CStaticWidget* w) {
    const QFontMetrics fm(w->DisplayFont(), w);
    const QString text = w->DisplayText();
    // As tall as any text could need: what falls below the control shows as too tall.
    const QRect open(0, 0, w->width(), 100000);
    return {text, QRect(QPoint(0, 0), w->size()), fm.boundingRect(open, w->AlignmentFlags(), text)};
}

TextRoom ButtonRoom(QAbstractButton* w, QStyle::SubElement contents, int nFlags, const QFont& face) {
    QStyleOptionButton opt;
    opt.initFrom(w);
    opt.text = w->text();
    if (auto* b = qobject_cast<QPushButton*>(w); b && b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
    const QRect room = w->style()->subElementRect(contents, &opt, w);
    const QFontMetrics fm(face, w);
    return {w->text(), room, fm.boundingRect(room, nFlags | Qt::TextShowMnemonic, w->text())};
}

int TextControlsIn(const DialogTemplate& t) {
    int n = 0;
    for (const DialogControlTemplate& c : t.controls) {
        if (c.kind == DialogControlKind::Static || c.kind == DialogControlKind::PushButton ||
            c.kind == DialogControlKind::AutoCheckBox) {
            ++n;
        }
    }
    return n;
}

std::string TemplateName(const ::testing::TestParamInfo<UINT>& info) {
    const DialogTemplate* t = FindDialogTemplate(info.param);
    std::string name = "template_" + std::to_string(info.param);
    if (t && t->caption) {
        name += "_";
        for (const char* p = t->caption; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

class TemplateTexts : public ::testing::TestWithParam<UINT> {};

TEST_P(TemplateTexts, EveryTextFitsItsControl) {
    const DialogTemplate* t = FindDialogTemplate(GetParam());
    ASSERT_NE(t, nullptr);
    BuiltDialog built(GetParam());
    ASSERT_TRUE(built.bCreated);
    int nChecked = 0;
    for (QWidget* w : built.Controls()) {
        const CWndPort* g = CWndPort::FromWidget(w);
        ASSERT_NE(g, nullptr);
        TextRoom r;
        if (auto* pStatic = qobject_cast<CStaticWidget*>(w)) {
            r = StaticRoom(pStatic);
        } else if (auto* pButton = qobject_cast<CButtonWidget*>(w)) {
            r = ButtonRoom(pButton, QStyle::SE_PushButtonContents, Qt::AlignCenter, pButton->DisplayFont());
        } else if (auto* pCheck = qobject_cast<CCheckWidget*>(w)) {
            r = ButtonRoom(pCheck, QStyle::SE_CheckBoxContents, Qt::AlignLeft | Qt::AlignVCenter,
                           pCheck->DisplayFont());
        } else {
            continue;
        }
        ++nChecked;
        EXPECT_TRUE(r.room.contains(r.need))
            << "control " << g->ID() << " \"" << Name(r.text) << "\": needs " << r.need.width() << " x "
            << r.need.height() << " at " << r.need.x() << ", " << r.need.y() << "; has " << r.room.width() << " x "
            << r.room.height() << " at " << r.room.x() << ", " << r.room.y();
    }
    EXPECT_EQ(nChecked, TextControlsIn(*t)) << "every static text, button and check box is walked";
}

INSTANTIATE_TEST_SUITE_P(Registered, TemplateTexts, ::testing::ValuesIn(RegisteredDialogTemplates()), TemplateName);

TEST(DialogScale, RunsAtTheScaleAsked) {
    // The scale-2 run would prove nothing if the scale did not take.
    EXPECT_DOUBLE_EQ(qApp->devicePixelRatio(), ScaleAsked());
}

TEST(DialogScale, RunsAtTheDpiAsked) {
    // Nor the dpi runs, if Qt had turned the dpi into a scale.
    const QByteArray dpi = qgetenv("QT_FONT_DPI");
    const qreal dpiAsked = dpi.isEmpty() ? 96.0 * ScaleAsked() : dpi.toDouble();
    EXPECT_DOUBLE_EQ(qApp->primaryScreen()->logicalDotsPerInch() * qApp->devicePixelRatio(), dpiAsked);
}

TEST(DialogFace, TemplatesFaceIsStoodInForByLiberationSans) {
    // fonts-liberation, installed by scripts/setup.sh; without it every measure above
    // would be taken in another face than the one users get.
    for (UINT nID : RegisteredDialogTemplates()) {
        const DialogTemplate* t = FindDialogTemplate(nID);
        ASSERT_STREQ(t->fontName, "MS Sans Serif") << nID;
        const QFont font = DialogFont(t->fontName, t->fontPointSize);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Sans") << nID;
        // At 15/16 of the template's size (pointSize() would round 7.5 back to 8).
        EXPECT_DOUBLE_EQ(font.pointSizeF(), t->fontPointSize * 15.0 / 16.0) << nID;
    }
}

// Colours of an image, transparent pixels left out.
std::set<QRgb> OpaqueColours(const QImage& image) {
    std::set<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            if (qAlpha(c) == 255) colours.insert(c | 0xFF000000u);
        }
    }
    return colours;
}

// Some 2 x 2 block of device pixels holds two colours: the image has detail finer than
// a scale-1 image blown up to twice its size.
bool HasDetailFinerThanDoubledPixels(const QImage& image) {
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c) return true;
        }
    }
    return false;
}

// Drawn sharp at this scale: every device pixel the image's own colour or the background
// (no blending from smoothing), and at scale 2 finer than doubled pixels.
void ExpectSharp(const QImage& drawn, const std::set<QRgb>& palette, QRgb background, const std::string& what) {
    const qreal dpr = ScaleAsked();
    const QImage argb = drawn.convertToFormat(QImage::Format_ARGB32);
    int nForeign = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y) | 0xFF000000u;
            if (c != (background | 0xFF000000u) && !palette.count(c)) ++nForeign;
        }
    }
    EXPECT_EQ(nForeign, 0) << what << ": pixels blended by scaling";
    if (dpr >= 2.0) {
        EXPECT_TRUE(HasDetailFinerThanDoubledPixels(argb)) << what << ": a scale-1 image blown up";
    }
}

TEST(DialogIcons, IconsAreDrawnSharpAtTheScreensScale) {
    const qreal dpr = ScaleAsked();
    int nIcons = 0;
    for (UINT nID : RegisteredDialogTemplates()) {
        BuiltDialog built(nID);
        ASSERT_TRUE(built.bCreated);
        for (QWidget* w : built.Controls()) {
            auto* icon = qobject_cast<CIconWidget*>(w);
            if (!icon) continue;
            ASSERT_NE(icon->m_hIcon, nullptr);
            ++nIcons;
            const QImage drawn = icon->grab().toImage();
            const std::string what = "icon in template " + std::to_string(nID);
            EXPECT_EQ(drawn.size(), QSize(32, 32) * dpr) << what;
            const QRgb background = w->palette().color(w->backgroundRole()).rgb();
            std::set<QRgb> palette = OpaqueColours(icon->m_hIcon->pixmap.toImage());
            const std::set<QRgb> doubled = OpaqueColours(icon->m_hIcon->pixmapDouble.toImage());
            palette.insert(doubled.begin(), doubled.end());
            ExpectSharp(drawn, palette, background, what);
        }
    }
    EXPECT_GT(nIcons, 0);
}

TEST(DialogIcons, ListImagesComeAtTheScreensScale) {
    // The main window's image list, made as the main window makes it.
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_MASK, 2, 0));
    for (UINT nBitmap : {UINT(IDB_FOLDER), UINT(IDB_FILE)}) {
        CBitmap bm;
        ASSERT_TRUE(bm.LoadBitmap(nBitmap));
        ASSERT_GE(list.Add(&bm, RGB(255, 255, 255)), 0);
    }
    const qreal dpr = ScaleAsked();
    for (int i = 0; i < list.GetImageCount(); ++i) {
        const QPixmap* px = ImageListPixmap(list.GetSafeHandle(), i, dpr);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(px->size(), QSize(16, 16) * dpr) << "image " << i;
        EXPECT_DOUBLE_EQ(px->devicePixelRatio(), dpr) << "image " << i;
        if (dpr >= 2.0) {
            EXPECT_TRUE(HasDetailFinerThanDoubledPixels(px->toImage())) << "image " << i;
        }
    }
}

// The status lines, where the main window's layout puts them (12 pixels high).
class StatusLine : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_pBuilt = std::make_unique<BuiltDialog>(IDD_MAIN);
        ASSERT_TRUE(m_pBuilt->bCreated);
        m_pWnd = m_pBuilt->dlg.GetDlgItem(GetParam());
        ASSERT_NE(m_pWnd, nullptr);
        ASSERT_EQ(m_pWnd->GetWidget()->height(), 12);
    }
    QImage Drawn(const char* text) {
        m_pWnd->SetWindowText(text);
        return m_pWnd->GetWidget()->grab().toImage();
    }
    std::unique_ptr<BuiltDialog> m_pBuilt;
    CWnd* m_pWnd = nullptr;
};

TEST_P(StatusLine, UnderscoresShow) {
    // An underscore read as a space would name another path.
    EXPECT_FALSE(Drawn("src/third_party/zlib") == Drawn("src/third party/zlib"));
    const QImage blank = Drawn("");
    EXPECT_FALSE(Drawn("_") == blank);
}

TEST_P(StatusLine, ControlCharactersShowAsSymbolsAndTheTextKeepsItsBytes) {
    const char* name =
        "Comparing: /data/two\nlines\tand\x7F"
        "del.txt";
    const QImage drawn = Drawn(name);
    CString kept;
    m_pWnd->GetWindowText(kept);
    EXPECT_STREQ(kept, name);
    EXPECT_EQ(static_cast<CStaticWidget*>(m_pWnd->GetWidget())->DisplayText(),
              QString::fromUtf8("Comparing: /data/two\u21B5lines\u2409and\u2421del.txt"));
    EXPECT_TRUE(drawn == Drawn("Comparing: /data/two\u21B5lines\u2409and\u2421del.txt"));
}

TEST_P(StatusLine, WholeLineWithDescendersFits) {
    // The face the line is drawn in, drawn with the line's flags into room to spare
    // below: no ink may fall under the line's height.
    auto* w = static_cast<CStaticWidget*>(m_pWnd->GetWidget());
    m_pWnd->SetWindowText("Scanning: /gjpqy/\xC3\x85ngstr\xC3\xB6m/g\nj|_.txt");
    const QFont font = w->DisplayFont();
    EXPECT_LE(QFontMetricsF(font, w).height(), w->height());
    QImage image(w->width(), 4 * w->height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, image.width(), image.height()), w->AlignmentFlags(), w->DisplayText());
    }
    int nInkBelow = 0, nInk = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) == 255) continue;
            ++nInk;
            if (y >= w->height()) ++nInkBelow;
        }
    }
    EXPECT_GT(nInk, 0);
    EXPECT_EQ(nInkBelow, 0) << "descenders cut at " << w->height() << " pixels";
}

TEST_P(StatusLine, LongTextStaysOneLine) {
    // A wrapped status line would show its first words only, and cut a path at a space.
    auto* w = static_cast<CStaticWidget*>(m_pWnd->GetWidget());
    std::string text = "Comparing: ";
    for (int i = 0; i < 40; ++i) text += "/a folder " + std::to_string(i);
    m_pWnd->SetWindowText(text.c_str());
    const QFontMetrics fm(w->DisplayFont(), w);
    const QRect need = fm.boundingRect(QRect(0, 0, w->width(), 100000), w->AlignmentFlags(), w->DisplayText());
    EXPECT_LE(need.height(), w->height());
    EXPECT_GT(need.width(), w->width()) << "the text is cut at the right, not wrapped";
}

INSTANTIATE_TEST_SUITE_P(Main, StatusLine, ::testing::Values(IDC_STATUS1, IDC_STATUS2),
                         [](const auto& info) { return info.param == IDC_STATUS1 ? "status1" : "status2"; });

}  // namespace
