// The amount display elements, the clipboard helpers and the dialog margin.
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>

#include "UiFixture.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"

using brevane_theme::TextRole;
using brevane_theme::TextStyle;

namespace {

// The number of labels tells the form: one label is a plain amount, several are a compressed one.
// The tests below decide by that count.
struct Shown
{
    const char *amount;
    QStringList labels; // without a prefix
};

// The display table: plain forms are one label; compressed forms are the
// integer with its point, "0", the zero count and the digits.
const std::vector<Shown> &displayTable()
{
    // Plain amounts are cut, not rounded, to four decimals: 0.12345678 gives 0.1234. From three
    // zeros after the point on, the zeros are counted instead: 0.000123456789 becomes "0.", "0",
    // "3", "1234", while 0.001 with its two zeros stays plain. A whole number gets ".00", which
    // also happens to text without a point such as "1e-7" and to the empty text.
    static const std::vector<Shown> table{
        {"0", {"0.00"}},
        {"12", {"12.00"}},
        {"12.000", {"12.00"}},
        {"1.", {"1.00"}},
        {"12.5", {"12.5"}},
        {"0.12345678", {"0.1234"}},
        {"0.0012345", {"0.0012"}},
        {"0.001", {"0.001"}},
        {"0.0001", {"0.", "0", "3", "1"}},
        {"0.000123456789", {"0.", "0", "3", "1234"}},
        {"0.000000000000000001", {"0.", "0", "17", "1"}},
        {"-0.5", {"-0.5"}},
        {"-0.00005", {"-0.", "0", "4", "5"}},
        {"", {".00"}},
        {"1.2.3", {"1.2"}},
        {"1e-7", {"1e-7.00"}},
    };
    return table;
}

// A label that was never shown has not been polished yet, so its palette might still lack the
// colours its style gives it; polishing first makes the reading reliable.
QColor labelColor(QLabel *label)
{
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

} // namespace

TEST(AmountViews, EveryFunctionFollowsTheDisplayTable)
{
    const TextStyle count = TextStyle{}.withSize(9);
    const TextStyle text = TextStyle{}.withSize(15);
    for (const Shown &row : displayTable()) {
        const QString amount = QString::fromLatin1(row.amount);
        // Derives the fiat form from the same row. A plain amount takes the symbol into its single
        // label ("$12.00"); a compressed one gets the symbol as an extra label in front.
        QStringList fiat = row.labels;
        if (fiat.size() == 1)
            fiat[0].prepend(u'$');
        else
            fiat.prepend(QStringLiteral("$"));

        // The views are made without a parent, so nothing else deletes them and the test owns
        // them.
        std::unique_ptr<ui::AmountView> plain(ui::CUtil::amountValueText(nullptr, amount));
        std::unique_ptr<ui::AmountView> fixed(ui::CUtil::fixedAmountView(amount, count, text));
        std::unique_ptr<ui::AmountView> money(ui::CUtil::fiatAmountValueText(nullptr, QStringLiteral("$"), amount));
        EXPECT_EQ(plain->texts(), row.labels) << row.amount;
        EXPECT_EQ(fixed->texts(), row.labels) << row.amount;
        EXPECT_EQ(money->texts(), fiat) << row.amount;
        // A plain amount has no count label at all, so callers must expect null.
        EXPECT_EQ(plain->countLabel() != nullptr, row.labels.size() > 1) << row.amount;
    }
}

TEST(AmountViews, StylesOfDigitsAndZeroCount)
{
    const auto &t = brevane_theme::theme();
    // Three zeros after the point make this a compressed amount. A plain one would have a null
    // countLabel(), which the lines below dereference.
    const QString amount = QStringLiteral("0.000123");

    std::unique_ptr<ui::AmountView> plain(ui::CUtil::amountValueText(nullptr, amount));
    EXPECT_EQ(plain->labels().first()->font().pixelSize(), t.text(TextRole::bodySmall).pixelSize);
    EXPECT_EQ(plain->countLabel()->font().pixelSize(), t.primaryTextTheme[TextRole::labelSmall].pixelSize);
    EXPECT_EQ(labelColor(plain->countLabel()), t.colorScheme.primary);
    const int gap = ui::Sizes::wPx(0.2);
    EXPECT_EQ(plain->countLabel()->contentsMargins(), QMargins(gap, 0, gap, 0));

    // The two styles differ in size and colour, so styles applied the wrong way round would fail.
    const TextStyle count = TextStyle{}.withSize(9).withColor(Qt::green);
    const TextStyle text = TextStyle{}.withSize(17).withColor(Qt::yellow);
    std::unique_ptr<ui::AmountView> fixed(ui::CUtil::fixedAmountView(amount, count, text));
    EXPECT_EQ(fixed->countLabel()->font().pixelSize(), 9);
    EXPECT_EQ(labelColor(fixed->countLabel()), QColor(Qt::green));
    EXPECT_EQ(fixed->labels().last()->font().pixelSize(), 17);
    EXPECT_EQ(labelColor(fixed->labels().last()), QColor(Qt::yellow));

    std::unique_ptr<ui::AmountView> money(ui::CUtil::fiatAmountValueText(nullptr, QStringLiteral("$"), amount));
    // The first label is the symbol, so this checks that "$" takes the text colour as well.
    EXPECT_EQ(labelColor(money->labels().first()), t.colorScheme.onSurface) << "default text colour";
    EXPECT_EQ(money->countLabel()->font().pixelSize(), ui::Sizes::spPx(6));
    EXPECT_EQ(labelColor(money->countLabel()), t.colorScheme.primary);
    std::unique_ptr<ui::AmountView> red(ui::CUtil::fiatAmountValueText(nullptr, QStringLiteral("$"), amount, Qt::red));
    EXPECT_EQ(labelColor(red->labels().first()), QColor(Qt::red));
}

TEST(AmountViews, CompressedRowIsAlignedAtTheBottomAndFiatShrinks)
{
    QWidget page;
    page.setFixedSize(600, 200);
    auto *grid = new QGridLayout(&page);
    // Five leading zeros give the compressed form. Sizes 9 and 30 make labels of clearly different
    // height, without which the alignment check would prove nothing.
    auto *fixed = ui::CUtil::fixedAmountView(QStringLiteral("0.0000042"), TextStyle{}.withSize(9), TextStyle{}.withSize(30));
    auto *money = ui::CUtil::fiatAmountValueText(nullptr, QStringLiteral("$"), QStringLiteral("0.0000042"));
    // Adding the views to the grid makes the page their parent, so they are deleted with it and
    // need no owner here.
    grid->addWidget(fixed, 0, 0);
    grid->addWidget(money, 1, 0);
    page.show();
    // The geometry read below is real only after the page has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    for (ui::AmountView *view : {fixed, money}) {
        // The first label's bottom edge is the reference that the other labels of the row must
        // meet.
        const int bottom = view->labels().first()->geometry().bottom();
        for (QLabel *label : view->labels())
            EXPECT_EQ(label->geometry().bottom(), bottom) << label->text().toStdString();
    }
    EXPECT_LT(fixed->countLabel()->height(), fixed->labels().first()->height());
    EXPECT_EQ(money->width(), money->sizeHint().width()) << "the fiat row takes only the width it needs";
    EXPECT_GT(fixed->width(), fixed->sizeHint().width()) << "the others follow their parent's width";
}

TEST(Clipboard, CopyAndPaste)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);

    ui::CUtil::copyValue(QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94"));
    EXPECT_EQ(testing_support::runTask(ui::CUtil::pasteValue()),
              QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94"));

    // The clipboard still holds the address from above, so the paste returning it shows that the
    // copy did nothing.
    ui::CUtil::copyValue(QString());
    EXPECT_EQ(testing_support::runTask(ui::CUtil::pasteValue()),
              QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94"))
        << "an empty text is not copied";

    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The picture replaces the text on the clipboard; a paste then gives an empty text rather than
    // an error.
    clipboard->setImage(picture);
    EXPECT_EQ(testing_support::runTask(ui::CUtil::pasteValue()), QString()) << "no text on the clipboard";
    clipboard->clear();
    EXPECT_EQ(testing_support::runTask(ui::CUtil::pasteValue()), QString());
}

TEST(DialogInset, SixtyTwoPercentWideOnePercentHigh)
{
    // 62 width units of 6 px are 372, and one height unit is 10 px. The figures hold while the
    // recorded window size is 1000 x 600, in either orientation.
    EXPECT_EQ(ui::dialogInsetPadding(), QMargins(372, 10, 372, 10));
}

using AmountRender = UiTest;

// Draws the display table as a picture, one amount per row and one function per column. It checks
// only that the picture can be made and saved; the look is for a person to judge.
TEST_F(AmountRender, TableInTheThreeForms)
{
    const auto &t = brevane_theme::theme();
    QWidget page;
    // Only the width is fixed; the height follows from the number of rows in the table.
    page.setFixedWidth(760);
    page.setAutoFillBackground(true);
    auto *grid = new QGridLayout(&page);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(6);
    const char *heads[] = {"amount text", "amountValueText", "fixedAmountView", "fiatAmountValueText"};
    for (int c = 0; c < 4; ++c) {
        auto *head = new QLabel(QString::fromLatin1(heads[c]));
        head->setStyleSheet(QStringLiteral("color: #888787;"));
        grid->addWidget(head, 0, c);
    }
    // Row 0 holds the column heads.
    int r = 1;
    for (const Shown &row : displayTable()) {
        auto *source = new QLabel(row.amount[0] ? QString::fromLatin1(row.amount) : QStringLiteral("(empty)"));
        source->setStyleSheet(QStringLiteral("color: #ffffff;"));
        grid->addWidget(source, r, 0);
        grid->addWidget(ui::CUtil::amountValueText(nullptr, QString::fromLatin1(row.amount)), r, 1);
        grid->addWidget(ui::CUtil::fixedAmountView(QString::fromLatin1(row.amount),
                                                   t.primaryTextTheme[TextRole::labelMedium], t.text(TextRole::titleMedium)),
                        r, 2);
        grid->addWidget(ui::CUtil::fiatAmountValueText(nullptr, QStringLiteral("$"), QString::fromLatin1(row.amount)), r, 3,
                        Qt::AlignLeft);
        ++r;
    }
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    saveRender(page, QStringLiteral("amounts"));
}
