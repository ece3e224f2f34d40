/*
 * Builds the whole confirmation dialog once, in its constructor, from decimal texts; later only
 * the headline's font changes. The fee and total texts are worked out first, then the header,
 * headline, addresses, card and button are stacked in one column. Each card row goes through
 * addRow, whose returned amount views are gathered in m_rows in display order. A resize leads to
 * fitHeadline, which needs the layout, the headline and its full font size to be in place.
 */
#include "ui/dialogs/SendConfirmationView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/decimal/Big.h"
#include "core/decimal/NumberText.h"
#include "core/i18n/AppTranslation.h"
#include "core/utils/PaidAmount.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/AddressView.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

using brevane_theme::TextRole;

namespace {

// One value line of a card row. The constructor fills it by position, so the order of the fields
// must stay as it is.
struct Line
{
    // Empty for a plain line, which then gets no prefix label at all.
    QString prefix;
    QString amount;
    QString ticker;
    // Becomes the object name of the amount view, so that each line can be found on its own.
    QString name;
};

// One card row: the label on the left and, right-aligned below each other,
// its lines: an optional prefix, the amount and its ticker.
QList<AmountView *> addRow(QVBoxLayout *column, const QString &labelKey, const QList<Line> &lines, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QHBoxLayout();
    row->setSpacing(Sizes::wPx(1));
    // Aligned to the top, so with two value lines the label stays level with the first.
    row->addWidget(textLabel(i18n::tr(labelKey), t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), parent), 0,
                   Qt::AlignTop);
    row->addStretch(1);
    auto *values = new QVBoxLayout();
    values->setSpacing(0);
    QList<AmountView *> out;
    for (const Line &line : lines) {
        auto *right = new QHBoxLayout();
        right->setSpacing(Sizes::wPx(1));
        // Each line has its own stretch, so a short amount still ends at the right edge under a
        // longer one.
        right->addStretch(1);
        if (!line.prefix.isEmpty())
            right->addWidget(textLabel(line.prefix, t.text(TextRole::bodySmall), parent), 0, Qt::AlignVCenter);
        AmountView *value = CUtil::amountValueText(parent, line.amount);
        value->setObjectName(line.name);
        // Maximum keeps the view from growing past its size hint, so the ticker stays right beside
        // the number.
        value->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        right->addWidget(value, 0, Qt::AlignVCenter);
        right->addWidget(textLabel(line.ticker, t.text(TextRole::bodySmall), parent), 0, Qt::AlignVCenter);
        values->addLayout(right);
        out << value;
    }
    row->addLayout(values);
    column->addLayout(row);
    return out;
}
} // namespace

SendConfirmationView::SendConfirmationView(const Values &values, std::function<void()> onConfirm,
                                           std::function<void()> onBack, QWidget *parent)
    : DialogCard(parent)
{
    const auto &t = brevane_theme::theme();
    // Both numbers are read before anything is built: a bad one throws here.
    // The fee and the total are paid: each is drawn rounded up where the
    // amount display cuts it, never below what is paid ("1.234542" reads
    // 1.2346, not 1.2345), so a fee and a total that are the same read the
    // same.
    const QString fee = paid_amount::shownAtLeast(values.fee);
    // The exact sum is taken first and rounded once: 1.2 plus 0.034542 is 1.234542, shown as
    // 1.2346. For two different coins this sum is not drawn, but forming it still makes a bad
    // amount throw here.
    const QString total = paid_amount::shownAtLeast(Big(values.amount).add(Big(values.fee)).toString());

    setFixedWidth(Sizes::wPx(54));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Sizes::wPx(2), Sizes::hPx(0.5), Sizes::wPx(2), Sizes::hPx(2));
    column->setSpacing(Sizes::hPx(1));

    // The callback is moved away here, so onBack must not be used further down.
    column->addWidget(
        new Header(this, {.onBack = orCloseLayer(std::move(onBack)), .title = i18n::tr(QStringLiteral("confirm"))}));

    const auto headlineStyle = t.text(TextRole::headlineMedium);
    // Kept because the label's own font may be shrunk later; each fit starts again from this size.
    m_headlinePx = headlineStyle.pixelSize;
    // The amount as given: "1.2345" as typed, a computed "0.000200000000000000" as 0.0002.
    m_headline = textLabel(withoutTrailingZeros(values.amount) + QLatin1Char(' ') + values.ticker, headlineStyle, this);
    m_headline->setObjectName(QStringLiteral("headline"));
    // Ignored lets the layout give the label any width, so a long amount cannot push the
    // fixed-width column wider before the font is fitted.
    m_headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_headline);
    column->addWidget(textLabel(i18n::tr(QStringLiteral("amount")),
                                t.text(TextRole::bodySmall).withWeight(300).withColor(t.colorScheme.onSurface), this));

    // Spare height gathers here, which keeps the addresses, the card and the button at the bottom.
    column->addStretch(1);
    auto *from = new AddressView(AddType::From, values.fromAddress, this);
    from->setObjectName(QStringLiteral("fromAddress"));
    column->addWidget(from);
    auto *to = new AddressView(AddType::To, values.toAddress, this);
    to->setObjectName(QStringLiteral("toAddress"));
    column->addWidget(to);

    auto *card = new QWidget;
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Sizes::hPx(0.8));
    // The amount goes in as given; only the fee and the total passed through shownAtLeast.
    m_rows = addRow(rows, QStringLiteral("amount"), {{{}, values.amount, values.ticker, QStringLiteral("amountRow")}}, card);
    m_rows += addRow(rows, QStringLiteral("network_fee"), {{{}, fee, values.feeTicker, QStringLiteral("feeRow")}}, card);
    if (values.sameCoin)
        m_rows += addRow(rows, QStringLiteral("total_amount"), {{{}, total, values.feeTicker, QStringLiteral("totalRow")}},
                         card);
    else
        m_rows += addRow(rows, QStringLiteral("total_amount"),
                         {{{}, fee, values.feeTicker, QStringLiteral("totalFeeRow")},
                          {QStringLiteral("+"), values.amount, values.ticker, QStringLiteral("totalAmountRow")}},
                         card);
    column->addWidget(new MainCard(card, {.margin = QMargins()}, this));

    m_confirm = filledButton(i18n::tr(QStringLiteral("confirm")), t.colorScheme.primary, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // The lambda owns the callback, so it lives as long as the connection; an empty one makes the
    // click do nothing.
    connect(m_confirm, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] {
        if (onConfirm)
            onConfirm();
    });
    column->addWidget(m_confirm);
}

void SendConfirmationView::resizeEvent(QResizeEvent *event)
{
    DialogCard::resizeEvent(event);
    fitHeadline();
}

void SendConfirmationView::fitHeadline()
{
    // The headline stays on one line: its font shrinks until it fits.
    const QMargins margins = layout()->contentsMargins();
    // The room is the width less both side margins: 540 with margins of 20 leaves 500. The font
    // goes no lower than kMinHeadlinePx.
    shrinkToFit(m_headline, m_headlinePx, kMinHeadlinePx, width() - margins.left() - margins.right());
}

} // namespace ui
