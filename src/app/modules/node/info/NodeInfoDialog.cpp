/*
 * Lays out a node's details as one column of rows and fills them once, in the constructor. There
 * is no redraw, so an open dialog goes on showing the values it was given. The texts go straight
 * into labels, while the running flag is turned into a colour by runningColor(). Two places react
 * to a click: the close icon and the last block row, which opens the network's statistics page.
 */
#include "app/modules/node/info/NodeInfoDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/base/CustomController.h"
#include "core/settings/InstallSettings.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

namespace node_info {

namespace {

using brevane_theme::TextRole;

// "<label> : " in the medium label style, then the value in the large one.
QWidget *infoView(const QString &label, const QString &value, const QString &name, QWidget *parent)
{
    // Lays caption and value side by side; "Port" becomes "Port : ". Only the value label gets
    // `name` as its object name, so it can be found apart from its caption.
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        ui::textLabel(label + QStringLiteral(" : "), t.text(TextRole::labelMedium).withColor(t.colorScheme.onSurface), row));
    auto *text = ui::textLabel(value, t.text(TextRole::labelLarge), row);
    text->setObjectName(name);
    layout->addWidget(text);
    // Takes up the spare width, which keeps the value next to its caption instead of spreading the
    // two over the row.
    layout->addStretch(1);
    return row;
}

} // namespace

NodeInfoDialog::NodeInfoDialog(const InfoRows &rows, QWidget *parent) : ui::DialogCard(parent), m_rows(rows)
{
    const auto &t = brevane_theme::theme();
    // The width of the content, used again for the notice at the bottom. The card adds wPx(5) for
    // its two side margins of wPx(2.5) each: with a recorded width of 1000 the content gets 600
    // and the card 600 plus the margins.
    const int width = qRound(ui::Sizes::recorded().width() * 0.6);
    setFixedWidth(width + ui::Sizes::wPx(5));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(2), ui::Sizes::wPx(2.5), ui::Sizes::hPx(2));
    layout->setSpacing(0);

    auto *titleRow = new QWidget(this);
    auto *title = new QHBoxLayout(titleRow);
    title->setContentsMargins(0, 0, 0, 0);
    const int iconSide = 20;
    // An empty space as wide as the close icon at the other end, so the centred title sits in the
    // middle of the card and not left of it.
    title->addSpacing(iconSide);
    auto *titleText = ui::textLabel(QStringLiteral("Your BRVNode Info"), t.text(TextRole::titleLarge), titleRow);
    titleText->setObjectName(QStringLiteral("dialogTitle"));
    titleText->setAlignment(Qt::AlignCenter);
    title->addWidget(titleText, 1);
    auto *close = new ui::IconButton(AssetsImagesGen::clear.resource(), iconSide, t.colorScheme.onSurface, titleRow);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeLayer(); });
    title->addWidget(close);
    layout->addWidget(titleRow);
    layout->addSpacing(ui::Sizes::hPx(2));

    auto *type = ui::textLabel(rows.nodeType, t.text(TextRole::labelLarge), this);
    type->setObjectName(QStringLiteral("nodeType"));
    layout->addWidget(type);
    layout->addSpacing(ui::Sizes::hPx(1));
    layout->addWidget(infoView(QStringLiteral("Port"), rows.port, QStringLiteral("nodePort"), this));
    layout->addSpacing(ui::Sizes::hPx(0.6));
    layout->addWidget(infoView(QStringLiteral("Network ID"), rows.networkId, QStringLiteral("nodeNetworkID"), this));

    // The address is read from the settings at the tap, not when the dialog is built, so a setting
    // changed meanwhile is followed.
    m_lastBlock = new ui::TapArea(
        [] { CustomController::openLinks(InstallSettings::instance().value(QStringLiteral("networkStatsUrl"))); }, this);
    m_lastBlock->setObjectName(QStringLiteral("lastBlockRow"));
    m_lastBlock->setCursor(Qt::PointingHandCursor);
    auto *block = new QHBoxLayout(m_lastBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->addWidget(ui::textLabel(QStringLiteral("Last Block No. : "),
                                   t.text(TextRole::labelMedium).withColor(t.colorScheme.onSurface), m_lastBlock));
    auto *lastBlock = ui::textLabel(rows.lastBlock, t.text(TextRole::labelLarge), m_lastBlock);
    lastBlock->setObjectName(QStringLiteral("nodeLastBlockNumber"));
    block->addWidget(lastBlock);
    auto *verified = new ui::IconButton(AssetsImagesGen::verified.resource(), 16, t.colorScheme.primary, m_lastBlock);
    // The badge is a button too; without this it would take the click itself and a tap on it would
    // not reach the row.
    verified->setAttribute(Qt::WA_TransparentForMouseEvents);
    block->addWidget(verified);
    block->addWidget(ui::textLabel(QStringLiteral("Verify"), t.text(TextRole::labelMedium).withColor(t.colorScheme.primary),
                                   m_lastBlock));
    block->addStretch(1);
    layout->addWidget(m_lastBlock);

    layout->addWidget(infoView(QStringLiteral("Expiry Date"), rows.expiry, QStringLiteral("nodeExpiry"), this));
    layout->addSpacing(ui::Sizes::hPx(0.6));

    // Built by hand and not with infoView(), because the value here is a coloured dot and not a
    // text.
    auto *runningRow = new QWidget(this);
    auto *running = new QHBoxLayout(runningRow);
    running->setContentsMargins(0, 0, 0, 0);
    running->addWidget(ui::textLabel(QStringLiteral("Running Status : "),
                                     t.text(TextRole::labelMedium).withColor(t.colorScheme.onSurface), runningRow));
    // runningColor() reads m_rows, which the initializer list has already set. The colour is taken
    // once and stays for the life of the dialog.
    auto *dot = new ui::FilledBox(runningColor(), ui::FilledBox::kCircle, runningRow);
    dot->setObjectName(QStringLiteral("runningDot"));
    // hPx for both sides, not wPx for the width: equal sides keep the dot round.
    dot->setFixedSize(ui::Sizes::hPx(1), ui::Sizes::hPx(1));
    running->addWidget(dot);
    running->addStretch(1);
    layout->addWidget(runningRow);
    layout->addSpacing(ui::Sizes::hPx(1.5));

    // Created without a parent because it is handed to the MainCard below as its content.
    auto *notice = new QWidget();
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    auto *warning = new ui::IconButton(AssetsImagesGen::exclamationTriangle.resource(), 20, ui::kWarningColor, notice);
    warning->setAttribute(Qt::WA_TransparentForMouseEvents);
    noticeRow->addWidget(warning);
    // The stretch of 1 gives the text all the width the icon leaves.
    noticeRow->addWidget(
        ui::textLabel(QStringLiteral("Data will be update every 5 minute."), t.text(TextRole::bodyMedium), notice), 1);
    // Takes the content width from above, so the notice spans the card between its side margins.
    layout->addWidget(new ui::MainCard(notice, {.color = ui::kWarningColor, .margin = QMargins(), .width = width}, this));
}

// Knows two states only: a fixed green when the node runs, and the current theme's error colour
// for everything else.
QColor NodeInfoDialog::runningColor() const
{
    return m_rows.running ? AppColors::green1 : brevane_theme::theme().colorScheme.error;
}

} // namespace node_info
