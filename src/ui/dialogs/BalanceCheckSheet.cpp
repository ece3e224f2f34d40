/*
 * The constructor builds the whole sheet from the caller's values, and no method takes new ones,
 * so a changed balance needs a new sheet. The covered flag alone decides whether the warning card
 * exists and whether the button is enabled; no amounts are compared here. Afterwards only the
 * headline is adjusted: each resize fits its font to the width inside the column's margins,
 * starting from the full size noted during construction.
 */
#include "ui/dialogs/BalanceCheckSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

namespace ui {

using brevane_theme::TextRole;

namespace {

// A label at the start; the amount and its ticker at the end.
QHBoxLayout *amountRow(const QString &label, const QString &amount, const QString &ticker, const QString &name,
                       AmountView *&value, QWidget *parent)
{
    // The row is returned without a parent; the caller's addLayout takes it over. The amount view
    // goes back through the reference `value`, so that the sheet can keep it for its accessors.
    const auto &t = brevane_theme::theme();
    auto *row = new QHBoxLayout();
    row->setSpacing(Sizes::wPx(1));
    // The amount's labels stand on their bottom edge (a compressed amount is
    // taller): the label and the ticker too, so all share one baseline.
    row->addWidget(textLabel(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), parent), 0,
                   Qt::AlignBottom);
    // The stretch takes up the spare width, which holds the label at the start and pushes the
    // amount and ticker to the end.
    row->addStretch(1);
    value = CUtil::amountValueText(parent, amount);
    value->setObjectName(name);
    row->addWidget(value, 0, Qt::AlignBottom);
    row->addWidget(textLabel(QLatin1Char(' ') + ticker, t.text(TextRole::bodySmall), parent), 0, Qt::AlignBottom);
    return row;
}

} // namespace

BalanceCheckSheet::BalanceCheckSheet(const Values &values, std::function<void()> onConfirm, QWidget *parent)
    : DialogCard(parent)
{
    const auto &t = brevane_theme::theme();
    setObjectName(values.sheetName);
    // 54 % of the window's own width (the size unit %w counts its shorter side).
    setFixedWidth(qRound(Sizes::recorded().width() * 0.54));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Sizes::wPx(2), Sizes::hPx(0.5), Sizes::wPx(2), Sizes::hPx(2));
    column->setSpacing(Sizes::hPx(1));
    // An empty action makes orCloseLayer return its own closing callback, so the arrow closes the
    // layer that holds this sheet.
    column->addWidget(new Header(this, {.onBack = orCloseLayer({}), .title = values.title}));

    const auto headlineStyle = t.text(TextRole::headlineMedium);
    // Kept because each resize begins again from the full size; beginning from an already shrunk
    // one, the headline could not grow back in a wider sheet.
    m_headlinePx = headlineStyle.pixelSize;
    m_headline = textLabel(values.amount, headlineStyle, this);
    m_headline->setObjectName(values.headlineName);
    // Ignored takes the text's own width out of the layout's reckoning: a long amount gets the
    // column's width even when it is wider at full size, and resizeEvent then shrinks the font.
    m_headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_headline);
    column->addWidget(
        textLabel(QLatin1Char(' ') + values.ticker, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), this));

    // An empty balance is drawn as 0, so the row still has a figure.
    column->addLayout(amountRow(QStringLiteral("Balance"), values.balance.isEmpty() ? QStringLiteral("0") : values.balance,
                                values.coinTicker, values.balanceName, m_balance, this));

    auto *card = new QWidget;
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(Sizes::hPx(0.8));
    for (const Row &row : values.rows) {
        AmountView *amount = nullptr;
        rows->addLayout(amountRow(row.label, row.amount, row.ticker, row.name, amount, card));
        // Appended in the order of values.rows, so index i in rowAmounts() belongs to row i.
        m_rows << amount;
    }
    column->addWidget(new MainCard(card, {.margin = QMargins()}, this));

    if (!values.covered) {
        auto *inner = new QWidget;
        auto *line = new QHBoxLayout(inner);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Sizes::wPx(1));
        line->addWidget(
            AssetsImagesGen::exclamationCircle.svg({.colorFilter = t.colorScheme.error, .height = 18, .width = 18}));
        QLabel *text = textLabel(values.warning, t.text(TextRole::bodySmall).withColor(t.colorScheme.error), inner);
        text->setObjectName(QStringLiteral("warningText"));
        // The text takes the width left beside the 18 px icon and wraps there, so a long warning
        // makes the card taller, not wider.
        text->setWordWrap(true);
        line->addWidget(text, 1);
        m_warning = new MainCard(inner, {.color = t.colorScheme.error, .margin = QMargins()}, this);
        m_warning->setObjectName(values.warningName);
        column->addWidget(m_warning);
    }

    m_confirm = filledButton(values.buttonText, t.colorScheme.primary, this);
    m_confirm->setObjectName(values.buttonName);
    m_confirm->setEnabled(values.covered);
    // The connection owns the callback. A disabled button emits no click, so onConfirm stays out
    // of reach while the balance does not cover; an empty onConfirm is skipped, since calling it
    // would throw.
    connect(m_confirm, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] {
        if (onConfirm)
            onConfirm();
    });
    column->addWidget(m_confirm);
}

void BalanceCheckSheet::resizeEvent(QResizeEvent *event)
{
    DialogCard::resizeEvent(event);
    // The headline stays on one line: its font shrinks until it fits.
    const QMargins margins = layout()->contentsMargins();
    // The margins come off first because the label is only that wide: a 540 px sheet with 20 px at
    // either side leaves 500 px for the text.
    shrinkToFit(m_headline, m_headlinePx, kMinHeadlinePx, width() - margins.left() - margins.right());
}

} // namespace ui
