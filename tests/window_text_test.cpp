// Text as the layer draws it: which face stands in for a template's face, and control
// characters in file names drawn as visible symbols while the texts keep their bytes.
#include <string>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "platform/window/qt/qt_controls.h"
#include "platform/window/qt/qt_dialog.h"
#include "platform/window/qt/qt_dlgfont.h"
#include "tests/window_fixture.h"

using namespace wt;

namespace {

// ---- which face stands in for a template's face ----

bool AllInstalled(const QString&) { return true; }
bool NoneInstalled(const QString&) { return false; }
bool OnlyArimo(const QString& family) { return family == QStringLiteral("Arimo"); }
bool OnlyLiberation(const QString& family) { return family == QStringLiteral("Liberation Sans"); }

struct FaceRow {
    const char* name;
    const char* face;
    int nPoints;
    // Answers whether a family is installed in place of the machine's own font list, so a row
    // gives the same result wherever the test runs.
    bool (*pfnInstalled)(const QString&);
    const char* family;  // the family asked for
    qreal dPoints;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// FaceRow. Without it a failure would print the struct's raw bytes.
void PrintTo(const FaceRow& row, std::ostream* os) { *os << row.name; }

class FaceChoice : public ::testing::TestWithParam<FaceRow> {};

TEST_P(FaceChoice, StandsInWithTheFacesWidths) {
    const FaceRow& row = GetParam();
    const QFont font = ChooseDialogFont(row.face, row.nPoints, row.pfnInstalled);
    // QFont::family() returns the requested name, not the font Qt resolves it to, so the check
    // holds even where that family isn't installed.
    EXPECT_EQ(font.family().toStdString(), row.family);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), row.dPoints);
}

// The last argument turns each row's name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faces, FaceChoice,
    ::testing::Values(FaceRow{"installed_face_as_is", "MS Sans Serif", 8, AllInstalled, "MS Sans Serif", 8.0},
                      FaceRow{"bitmap_face_by_liberation_at_15_16", "MS Sans Serif", 8, OnlyLiberation,
                              "Liberation Sans", 7.5},
                      FaceRow{"bitmap_face_any_case", "ms sans serif", 8, OnlyLiberation, "Liberation Sans", 7.5},
                      FaceRow{"shell_dialog_face", "MS Shell Dlg", 8, OnlyLiberation, "Liberation Sans", 7.5},
                      FaceRow{"arimo_without_liberation", "MS Sans Serif", 8, OnlyArimo, "Arimo", 7.5},
                      FaceRow{"arial_by_liberation_same_size", "Arial", 10, OnlyLiberation, "Liberation Sans", 10.0},
                      FaceRow{"no_stand_in_sans_serif_same_size", "MS Sans Serif", 8, NoneInstalled, "sans-serif", 8.0},
                      FaceRow{"other_face_sans_serif", "Courier", 9, OnlyLiberation, "sans-serif", 9.0},
                      FaceRow{"no_size_is_8_points", "No Such Face", 0, NoneInstalled, "sans-serif", 8.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- control characters ----

struct ControlRow {
    const char* name;
    // Raw bytes as handed to the control, ending at the first NUL, so a NUL itself can't be a case
    // here.
    const char* bytes;
    const char* visible;  // UTF-8, as drawn on one line
    const char* lines;    // UTF-8, as drawn where several lines show: only LF breaks
};
void PrintTo(const ControlRow& row, std::ostream* os) { *os << row.name; }

// Each case gets a fresh dialog, so text set by one row can't leak into the next.
class ControlCharacters : public ::testing::TestWithParam<ControlRow> {
protected:
    void SetUp() override {
        RegisterTestTemplates();
        // A fatal failure here makes GoogleTest skip the test body, which uses the dialog's
        // controls without checking them. TearDown still runs.
        ASSERT_TRUE(m_dlg.Create(IDD_SAMPLE));
    }
    void TearDown() override { m_dlg.DestroyWindow(); }
    // The cast is unchecked: nID must be the id of a static control that exists in the created
    // dialog.
    CStaticWidget* Static(int nID) { return static_cast<CStaticWidget*>(m_dlg.GetDlgItem(nID)->GetWidget()); }
    CRecordingDialog m_dlg;
};

// The ink of a text drawn in a face, with the fallback faces the rows get.
QRect Ink(const QFont& font, const QString& text) {
    QImage image(200, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the white fill, leftover memory could count as
    // ink.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(10, 10, 180, 80), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    // Starts as a null rectangle. Uniting it with the first dark pixel gives just that pixel, so
    // the result is the tight bounding box, and text that leaves no ink measures 0 by 0.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels of gray 192 or lighter are ignored, so faint antialiased edges don't widen
            // the box.
            if (qGray(image.pixel(x, y)) < 192) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}
int InkHeight(const QFont& font, const QString& text) { return Ink(font, text).height(); }
int InkWidth(const QFont& font, const QString& text) { return Ink(font, text).width(); }

// Same dialog setup as ControlCharacters, but without a parameter, for a test that runs once
// instead of once per ControlRow.
class ControlCharactersFace : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTemplates();
        ASSERT_TRUE(m_dlg.Create(IDD_SAMPLE));
    }
    void TearDown() override { m_dlg.DestroyWindow(); }
    CRecordingDialog m_dlg;
};

TEST_P(ControlCharacters, ListRowDrawsSymbolsAndKeepsItsBytes) {
    const ControlRow& row = GetParam();
    CListCtrl* pList = m_dlg.List();
    // The same text with spaces where the symbols go: what a name looked like before.
    QString spaced = QString::fromUtf8(row.visible);
    // For the newline row, "two↵lines.txt" becomes "two lines.txt". The range covers the control
    // pictures up to U+2426, and U+21B5 lies outside it, so it is tested separately.
    for (QChar& c : spaced) {
        if ((c.unicode() >= 0x2400 && c.unicode() <= 0x2426) || c.unicode() == 0x21B5) c = QChar(u' ');
    }
    // The three rows are the raw bytes, the symbols written out and the spaced text, in that
    // order; the comparisons below rely on these indexes.
    pList->InsertItem(0, row.bytes);
    pList->InsertItem(1, row.visible);
    pList->InsertItem(2, spaced.toUtf8().constData());
    // Drawing symbols must not change the stored text: callers reading a file name back need its
    // original bytes.
    EXPECT_STREQ(pList->GetItemText(0, 0), row.bytes);

    QWidget* viewport = static_cast<QAbstractScrollArea*>(pList->GetWidget())->viewport();
    // One grab holds all three rows, so they are compared within the same paint.
    const QImage drawn = viewport->grab().toImage();
    const qreal dpr = drawn.devicePixelRatio();
    auto part = [&](int nItem) {
        RECT r;
        EXPECT_TRUE(pList->GetItemRect(nItem, &r));
        // Item rectangles are in logical pixels but the grabbed image is in device pixels, so
        // position and size are scaled. At a ratio of 2, a row 20 high is cut out as 40 image
        // rows.
        return drawn.copy(QRect(QPoint(r.left, r.top) * dpr, QSize(r.right - r.left, r.bottom - r.top) * dpr));
    };
    // Row 0 looks exactly as a row whose text is the symbols, and they show.
    EXPECT_TRUE(part(0) == part(1)) << "row drawn otherwise than its symbols";
    // The plain row has no symbols, so its spaced text is identical and rows 1 and 2 should look
    // alike; the difference is expected only when something was replaced.
    if (spaced != QString::fromUtf8(row.visible)) {
        EXPECT_FALSE(part(1) == part(2)) << "no font draws the symbols";
    }
}

TEST_P(ControlCharacters, OneLineStaticDrawsSymbolsAndKeepsItsBytes) {
    const ControlRow& row = GetParam();
    m_dlg.GetDlgItem(IDC_LABEL)->SetWindowText(row.bytes);
    CString kept;
    m_dlg.GetDlgItem(IDC_LABEL)->GetWindowText(kept);
    EXPECT_STREQ(kept, row.bytes);
    // DisplayText is what gets drawn, while GetWindowText above returned the untouched bytes; the
    // two differ for every row but the plain one.
    EXPECT_EQ(Static(IDC_LABEL)->DisplayText().toStdString(), row.visible);
}

TEST_P(ControlCharacters, StaticOfSeveralLinesBreaksAtNewlinesOnly) {
    const ControlRow& row = GetParam();
    m_dlg.GetDlgItem(IDC_NOTE)->SetWindowText(row.bytes);
    // Only the newline row keeps its break here. Carriage return and the Unicode line breaks must
    // still come out as symbols, or Qt would split the text at them.
    EXPECT_EQ(Static(IDC_NOTE)->DisplayText().toStdString(), row.lines);
}

// Some literals are split after a hex escape because the escape takes in every hex digit that
// follows: "\x1Bb" would be read as one escape, not as ESC and the letter b.
INSTANTIATE_TEST_SUITE_P(
    Names, ControlCharacters,
    ::testing::Values(ControlRow{"newline", "two\nlines.txt", "two\u21B5lines.txt", "two\nlines.txt"},
                      ControlRow{"carriage_return", "a\rb", "a\u240Db", "a\u240Db"},
                      ControlRow{"tab", "a\tb", "a\u2409b", "a\u2409b"},
                      ControlRow{"escape",
                                 "a\x1B"
                                 "b",
                                 "a\u241Bb", "a\u241Bb"},
                      ControlRow{"bell_and_unit_separator", "\x07x\x1F", "\u2407x\u241F", "\u2407x\u241F"},
                      ControlRow{"delete",
                                 "a\x7F"
                                 "b",
                                 "a\u2421b", "a\u2421b"},
                      // U+0085 NEL, U+2028 and U+2029 are line breaks to Qt's text layout.
                      ControlRow{"next_line",
                                 "a\xC2\x85"
                                 "b",
                                 "a\u21B5b", "a\u21B5b"},
                      ControlRow{"line_separator",
                                 "a\xE2\x80\xA8"
                                 "b",
                                 "a\u21B5b", "a\u21B5b"},
                      ControlRow{"paragraph_separator",
                                 "a\xE2\x80\xA9"
                                 "b",
                                 "a\u21B5b", "a\u21B5b"},
                      ControlRow{"c1_controls",
                                 "a\xC2\x80"
                                 "b\xC2\x9F",
                                 "a\u2426b\u2426", "a\u2426b\u2426"},
                      ControlRow{"plain", "plain name.txt", "plain name.txt", "plain name.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// The line-break symbol is read beside letters: as tall as a small letter in a row's face.
TEST_F(ControlCharactersFace, NewlineSymbolIsAsLargeAsTheLettersBesideIt) {
    CListCtrl* pList = m_dlg.List();
    // Measured in the list's own font, since the symbol has to match the letters in a real row.
    const QFont font = pList->GetWidget()->font();
    EXPECT_GE(InkHeight(font, QString(QChar(0x21B5))), InkHeight(font, QStringLiteral("x")));
    EXPECT_GE(InkWidth(font, QString(QChar(0x21B5))), InkWidth(font, QStringLiteral("x")));
}

}  // namespace
