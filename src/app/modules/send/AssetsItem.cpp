/*
 * Builds one clickable row for an asset menu: the name takes the spare width, then come the
 * balance with 18 decimals and the ticker. The row keeps its own copy of the asset, so what it
 * shows is fixed when it is built. Child widgets draw the text, and painting only lays a
 * background under them.
 */
#include "app/modules/send/AssetsItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/decimal/Big.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/TextLabel.h"

namespace {
QString fixedBalance(const QString &balance)
{
    // An exception from Big gives zero with 18 decimals, so a row can be built whatever the stored
    // text holds.
    try {
        return Big(balance).toStringAsFixed(18);
    } catch (const std::exception &) {
        return Big::zero().toStringAsFixed(18);
    }
}
} // namespace

AssetsItem::AssetsItem(const AssetsModel &asset, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_asset(asset), m_selected(selected)
{
    using brevane_theme::TextRole;
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("assetItem_") + asset.ticker);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(0.8), ui::Sizes::wPx(2), ui::Sizes::hPx(0.8));
    row->setSpacing(ui::Sizes::wPx(1));
    row->addWidget(ui::textLabel(asset.name, t.text(TextRole::bodyMedium), this), 1);
    auto *balance = ui::CUtil::amountValueText(this, fixedBalance(asset.balance));
    balance->setObjectName(QStringLiteral("balance"));
    row->addWidget(balance);
    row->addWidget(ui::textLabel(QStringLiteral(" ") + asset.ticker, t.text(TextRole::bodySmall), this));
}

void AssetsItem::paintEvent(QPaintEvent *)
{
    // A plain row paints nothing and the menu shows through; hover lays the colour at alpha 120 of
    // 255.
    if (!m_selected && !underMouse())
        return;
    QPainter p(this);
    QColor fill = brevane_theme::theme().colorScheme.background;
    if (!m_selected)
        fill.setAlpha(120);
    p.fillRect(rect(), fill);
}
