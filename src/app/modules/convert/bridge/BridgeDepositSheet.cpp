#include "app/modules/convert/bridge/BridgeDepositSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/decimal/Big.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
constexpr int kMinHeadlinePx = 12;

QString orDefault(const QString &text, const char *fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

// A label at the left; the amount and its ticker at the right.
QHBoxLayout *amountRow(const QString &label, const QString &amount, const QString &ticker, const QString &name,
                       QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QHBoxLayout();
    row->setSpacing(ui::Sizes::wPx(1));
    // The amount's labels stand on their bottom edge (a compressed amount is
    // taller): the label and the ticker too, so all share one baseline.
    row->addWidget(ui::textLabel(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), parent), 0,
                   Qt::AlignBottom);
    row->addStretch(1);
    ui::AmountView *value = ui::CUtil::amountValueText(parent, amount);
    value->setObjectName(name);
    row->addWidget(value, 0, Qt::AlignBottom);
    row->addWidget(ui::textLabel(QLatin1Char(' ') + ticker, t.text(TextRole::bodySmall), parent), 0, Qt::AlignBottom);
    return row;
}

// The fee with 18 decimals; the text as given when it is no number.
QString eighteenPlaces(const QString &amount)
{
    try {
        return Big(amount).toStringAsFixed(18);
    } catch (const std::exception &) {
        return amount;
    }
}
} // namespace

BridgeDepositSheet::BridgeDepositSheet(const Values &values, std::function<void()> onStart, QWidget *parent)
    : ui::DialogCard(parent)
{
    const auto &t = brevane_theme::theme();
    const QString ticker = orDefault(values.tokenTicker, "WBRV");
    const QString coin = orDefault(values.coinTicker, "BRV");
    setObjectName(QStringLiteral("bridgeDepositSheet"));
    // 54 % of the window's own width (the size unit %w counts its shorter side).
    setFixedWidth(qRound(ui::Sizes::recorded().width() * 0.54));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(0.5), ui::Sizes::wPx(2), ui::Sizes::hPx(2));
    column->setSpacing(ui::Sizes::hPx(1));
    column->addWidget(new ui::Header(this, {.onBack = orCloseLayer({}), .title = QStringLiteral("Deposit")}));

    const auto headlineStyle = t.text(TextRole::headlineMedium);
    m_headlinePx = headlineStyle.pixelSize;
    m_headline = ui::textLabel(values.amount, headlineStyle, this);
    m_headline->setObjectName(QStringLiteral("depositAmount"));
    m_headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_headline);
    column->addWidget(
        ui::textLabel(QLatin1Char(' ') + ticker, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), this));

    // The exact balance, cut (never rounded up) by the amount display.
    column->addLayout(amountRow(QStringLiteral("Balance"), values.balance, coin, QStringLiteral("depositBalance"), this));

    auto *card = new QWidget;
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(ui::Sizes::hPx(0.8));
    rows->addLayout(amountRow(QStringLiteral("Amount"), values.amount, ticker, QStringLiteral("depositAmountRow"), card));
    rows->addLayout(
        amountRow(QStringLiteral("Fee"), eighteenPlaces(values.fee), coin, QStringLiteral("depositFeeRow"), card));
    rows->addLayout(amountRow(QStringLiteral("Bridge Fee"), eighteenPlaces(values.bridgeFee), coin,
                              QStringLiteral("depositBridgeFeeRow"), card));
    rows->addLayout(
        amountRow(QStringLiteral("Total"), eighteenPlaces(values.total), coin, QStringLiteral("depositTotalRow"), card));
    column->addWidget(new ui::MainCard(card, {.margin = QMargins()}, this));

    if (!values.enough) {
        auto *inner = new QWidget;
        auto *line = new QHBoxLayout(inner);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(ui::Sizes::wPx(1));
        line->addWidget(
            AssetsImagesGen::exclamationCircle.svg({.colorFilter = t.colorScheme.error, .height = 18, .width = 18}));
        QLabel *text = ui::textLabel(QStringLiteral("You don't have sufficient ") + coin
                                         + QStringLiteral(" for network fee"),
                                     t.text(TextRole::bodySmall).withColor(t.colorScheme.error), inner);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        m_warning = new ui::MainCard(inner, {.color = t.colorScheme.error, .margin = QMargins()}, this);
        m_warning->setObjectName(QStringLiteral("depositWarning"));
        column->addWidget(m_warning);
    }

    m_start = ui::filledButton(QStringLiteral("Start Transfer"), t.colorScheme.primary, this);
    m_start->setObjectName(QStringLiteral("depositStartButton"));
    m_start->setEnabled(values.enough);
    connect(m_start, &QPushButton::clicked, this, [onStart = std::move(onStart)] {
        if (onStart)
            onStart();
    });
    column->addWidget(m_start);
}

void BridgeDepositSheet::resizeEvent(QResizeEvent *event)
{
    ui::DialogCard::resizeEvent(event);
    const QMargins margins = layout()->contentsMargins();
    ui::shrinkToFit(m_headline, m_headlinePx, kMinHeadlinePx, width() - margins.left() - margins.right());
}
