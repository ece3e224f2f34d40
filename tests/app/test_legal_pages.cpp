// The privacy policy and terms panes: their blocks in order, the header
// outside the scrolling text, and numbered points that wrap beside their
// number. Renders of both go to build/renders/.
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/modules/setting/PrivacyPolicyView.h"
#include "app/modules/setting/TermsServiceView.h"
#include "ui/theme/AppStyle.h"
#include "ui/widgets/Header.h"

namespace {

using Kind = LegalBlock::Kind;

// A block as the reader meets it: its kind, its number, and its heading or
// lead-in ("" for a plain paragraph or point).
struct Outline
{
    Kind kind;
    QString number;
    QString text;
    // Memberwise equality lets EXPECT_EQ compare two whole lists, since QList compares element by
    // element.
    bool operator==(const Outline &) const = default;
};

// Reduces a document to what the order tests compare. Only the first span of each block is looked
// at, so a lead-in later in a paragraph leaves its text empty here.
QList<Outline> outline(const QList<LegalBlock> &document)
{
    QList<Outline> out;
    for (const LegalBlock &b : document) {
        // A heading always gives its text, any other block only when it opens with a lead-in.
        // value(0) gives a default span for a block without spans, where an index would be out of
        // range.
        const bool named = b.kind == Kind::heading || b.spans.value(0).leadIn;
        out << Outline{b.kind, b.number, named ? b.spans.value(0).text : QString()};
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup to print a mismatch, so it has to stay in the
// namespace of Outline.
void PrintTo(const Outline &o, std::ostream *os)
{
    *os << static_cast<int>(o.kind) << " '" << o.number.toStdString() << "' '" << o.text.toStdString() << "'";
}

// Works only for a view whose header is a ui::Header with a QLabel as its title widget.
QString headerTitle(const LegalDocumentView &view)
{
    return qobject_cast<QLabel *>(static_cast<ui::Header *>(view.header())->titleWidget())->text();
}

void save(QWidget &w, const QString &name)
{
    // The macro must expand to a string literal, because it is joined to "/renders" at compile
    // time.
    const QString dir = QStringLiteral(WALLET_BINARY_DIR "/renders");
    // mkpath also succeeds when the directory exists; saving an image would not create it.
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

class LegalPages : public ::testing::Test
{
protected:
    // Runs before each test body, so the theme is in place before a pane is built and measured.
    void SetUp() override { brevane_theme::applyTheme(); }

    // The pane as the settings screen's right slot shows it.
    static void show(LegalDocumentView &view)
    {
        view.resize(640, 600);
        view.show();
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
};

} // namespace

TEST_F(LegalPages, PrivacyPolicyBlocksInOrder)
{
    const QList<Outline> expected{
        {Kind::paragraph, {}, {}},
        {Kind::heading, {}, "Information We Collect"},
        {Kind::paragraph, {}, {}},
        {Kind::numbered, "1. ", "Personal Information: "},
        {Kind::numbered, "2. ", "Transaction Information: "},
        {Kind::numbered, "3. ", "Device Information: "},
        {Kind::heading, {}, "How We Use Your Information"},
        {Kind::paragraph, {}, {}},
        {Kind::bulleted, {}, {}},
        {Kind::bulleted, {}, {}},
        {Kind::bulleted, {}, {}},
        {Kind::heading, {}, "Information Sharing and Disclosure"},
        {Kind::paragraph, {}, {}},
        {Kind::bulleted, {}, "Service Providers: "},
        {Kind::bulleted, {}, "Legal Compliance: "},
        {Kind::heading, {}, "Data Security"},
        {Kind::paragraph, {}, {}},
        {Kind::heading, {}, "Your Choices and Rights"},
        {Kind::paragraph, {}, {}},
        {Kind::heading, {}, "Changes to This Privacy Policy"},
        {Kind::paragraph, {}, {}},
        {Kind::heading, {}, "Contact Us"},
        {Kind::paragraph, {}, {}},
    };
    // The blocks come from a static function, so their order is checked without building a pane.
    const QList<LegalBlock> document = PrivacyPolicyView::document();
    EXPECT_EQ(outline(document), expected);
    // The outline leaves plain paragraphs empty, so the sentence that introduces the three bullets
    // is checked by itself.
    EXPECT_EQ(document[7].spans.value(0).text, QStringLiteral("We use the information we collect to:"));

    // The closing paragraphs end on the highlighted domain and address.
    struct Ending
    {
        int block;
        QString highlighted;
        QString tail;
    };
    // Counting from 0, block 20 is the paragraph under "Changes to This Privacy Policy" and block
    // 22 the one under "Contact Us". A block added or removed before them shifts both numbers.
    for (const Ending &e : {Ending{20, "brevane.network", " website."}, Ending{22, "privacy@brevane.network", "."}}) {
        const QList<LegalSpan> &spans = document[e.block].spans;
        // Guards the size() - 2 index below, which would be negative for a single span.
        ASSERT_GE(spans.size(), 2);
        EXPECT_TRUE(spans[spans.size() - 2].leadIn);
        EXPECT_EQ(spans[spans.size() - 2].text, e.highlighted);
        EXPECT_FALSE(spans.last().leadIn);
        EXPECT_EQ(spans.last().text, e.tail);
    }
}

TEST_F(LegalPages, TermsBlocksInOrder)
{
    // Section numbers are part of the heading text, with the number field empty, while points
    // carry theirs in the number field, trailing space included.
    const QList<Outline> expected{
        {Kind::paragraph, {}, {}},
        {Kind::heading, {}, "1. License and Use"},
        {Kind::numbered, "1.1 ", "License: "},
        {Kind::numbered, "1.2 ", "Restrictions: "},
        {Kind::heading, {}, "2. Privacy"},
        {Kind::numbered, "2.1 ", "Privacy Policy: "},
        {Kind::numbered, "2.2 ", "Data Security: "},
        {Kind::heading, {}, "3. User Conduct"},
        {Kind::numbered, "3.1 ", "Responsibility: "},
        {Kind::numbered, "3.2 ", "Prohibited Activities: "},
        {Kind::heading, {}, "4. Disclaimers and Limitation of Liability"},
        {Kind::numbered, "4.1 ", "Disclaimer of Warranties: "},
        {Kind::numbered, "4.2 ", "Limitation of Liability: "},
        {Kind::heading, {}, "5. Amendments and Termination"},
        {Kind::numbered, "5.1 ", "Amendments: "},
        {Kind::numbered, "5.2 ", "Termination: "},
    };
    EXPECT_EQ(outline(TermsServiceView::document()), expected);
}

TEST_F(LegalPages, PanesScrollUnderAFixedHeaderWithoutBackArrow)
{
    PrivacyPolicyView privacy;
    TermsServiceView terms;
    const std::pair<LegalDocumentView *, const char *> panes[] = {{&privacy, "Privacy Policy"}, {&terms, "Term & Service"}};
    for (const auto &[view, title] : panes) {
        show(*view);
        EXPECT_EQ(headerTitle(*view), QString::fromUtf8(title));
        EXPECT_EQ(static_cast<ui::Header *>(view->header())->backButton(), nullptr);
        EXPECT_FALSE(view->scrollArea()->isAncestorOf(view->header())) << "the header stays put";
        for (QWidget *block : view->blocks())
            EXPECT_TRUE(view->scrollArea()->widget()->isAncestorOf(block));
        // One widget per block, in both panes.
        EXPECT_EQ(view->blocks().size(),
                  (view == &privacy ? PrivacyPolicyView::document() : TermsServiceView::document()).size());

        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        // With nothing to scroll, the header checks below would pass without proving anything, so
        // the test stops here.
        ASSERT_GT(bar->maximum(), 0) << title << ": the text is longer than the pane";
        const QPoint headerAt = view->header()->pos();
        bar->setValue(bar->maximum());
        EXPECT_EQ(view->header()->pos(), headerAt);
        // Mapped to pane coordinates, the last block must start below the header once the text is
        // scrolled to its end.
        EXPECT_GT(view->blocks().last()->mapTo(view, QPoint(0, 0)).y(), view->header()->height());
        // Taken while the pane is still scrolled down; the render after the loop shows the top.
        if (view == &privacy)
            save(privacy, QStringLiteral("privacy_policy_end"));
        // Back to the start, so the renders after the loop show the opening of each text.
        bar->setValue(0);
    }
    save(privacy, QStringLiteral("privacy_policy"));
    save(terms, QStringLiteral("terms_service"));
}

TEST_F(LegalPages, NumberedPointWrapsBesideItsNumber)
{
    TermsServiceView terms;
    show(terms);
    // Narrower than the 640 that show() sets, to force the point onto more than three lines.
    terms.resize(360, 600);
    // Lets pending events run, so the new width has reached the layout before any geometry is
    // read.
    QTest::qWait(0);
    // Index 8 counts the opening paragraph, three headings and the points 1.1 to 2.2 before it.
    QWidget *point = terms.blocks()[8]; // 3.1 Responsibility
    auto *number = point->findChild<QLabel *>(QStringLiteral("number"));
    auto *paragraph = point->findChild<QLabel *>(QStringLiteral("paragraph"));
    ASSERT_NE(number, nullptr);
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(number->text(), QStringLiteral("3.1 "));
    // One text line in the number's font is the ruler for both heights below.
    const int line = number->fontMetrics().height();
    EXPECT_LT(number->height(), 2 * line) << "the number keeps one line to itself";
    EXPECT_GT(paragraph->height(), 3 * line) << "the paragraph wraps";
    // QRect::right() is left + width - 1, so a paragraph starting exactly where the number ends
    // passes too.
    EXPECT_GE(paragraph->x(), number->geometry().right()) << "wrapped lines align under the lead-in";
    // The label holds rich text, with the lead-in closed in its own span before the rest of the
    // sentence.
    EXPECT_TRUE(paragraph->text().contains(QStringLiteral("Responsibility: </span>")));
}
