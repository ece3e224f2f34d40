#include "app/modules/convert/bridge/BridgeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/bridge/BridgeTrxItemView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/BrevaneRefreshIndicator.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ShimmerText.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

using brevane_theme::TextRole;

namespace {

BridgeController *routeController()
{
    auto &registry = ControllerRegistry::instance();
    if (registry.isRegistered<BridgeController>())
        return registry.find<BridgeController>();
    // No convert binding: the pane keeps a controller of its own.
    static QPointer<BridgeController> own;
    if (!own)
        own = new BridgeController();
    return own;
}

QLabel *label(const QString &text, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    return ui::textLabel(text, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), parent);
}

QString fieldStyle()
{
    const auto &t = brevane_theme::theme();
    return QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 6px 8px;")
        .arg(t.colorScheme.surface.name(), t.colorScheme.onBackground.name(), t.colorScheme.outline.name());
}

QComboBox *picker(const QString &name, const QString &hint, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setPlaceholderText(hint);
    combo->setStyleSheet(QStringLiteral("QComboBox { %1 }").arg(fieldStyle()));
    return combo;
}

} // namespace

QString BridgeView::amountPrefix(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.?\\d{0,18}"));
    return pattern.match(text).captured(0);
}

BridgeView::BridgeView() : m_controller(routeController())
{
    m_controller->setBridgeContext(this);
    auto *halves = new QHBoxLayout(this);
    halves->setContentsMargins(ui::Sizes::wPx(4), ui::Sizes::hPx(2), ui::Sizes::wPx(4), ui::Sizes::hPx(2));
    halves->setSpacing(ui::Sizes::wPx(4));

    auto *left = new QVBoxLayout();
    left->setSpacing(ui::Sizes::hPx(1.5));
    QScrollArea *scroll = ui::verticalScroll(this);
    scroll->setWidget(formCard());
    left->addWidget(scroll, 1);
    const auto &t = brevane_theme::theme();
    m_start = ui::filledButton(QStringLiteral("Start Transfer"), t.colorScheme.primary, this);
    m_start->setObjectName(QStringLiteral("startTransferButton"));
    connect(m_start, &QPushButton::clicked, m_controller,
            [c = m_controller] { async::startDetached(c->checkBridgeFee(), QStringLiteral("Bridge Transfer")); });
    left->addWidget(m_start);
    halves->addLayout(left, 1);
    halves->addWidget(historyPane(), 1);

    connect(m_controller, &BridgeController::updated, this, &BridgeView::redraw);
    connect(m_controller, &BridgeController::formTextsChanged, this, &BridgeView::drawTexts);
    redraw();
}

QWidget *BridgeView::formCard()
{
    const auto &t = brevane_theme::theme();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(0.8));

    column->addWidget(label(QStringLiteral("Home network"), body));
    m_home = ui::textLabel(QString(), t.text(TextRole::bodyMedium), body);
    m_home->setObjectName(QStringLiteral("homeNetwork"));
    m_home->setStyleSheet(fieldStyle());
    column->addWidget(m_home);

    column->addWidget(label(QStringLiteral("Destination network"), body));
    m_destination = picker(QStringLiteral("destinationPicker"), QStringLiteral("Select destination network"), body);
    connect(m_destination, &QComboBox::activated, this, [this](int index) {
        const QList<Chain> &chains = m_controller->destinationChains();
        if (index >= 0 && index < chains.size())
            m_controller->onDestinationChainChange(chains.at(index));
    });
    column->addWidget(m_destination);

    auto *tokenRow = new QHBoxLayout();
    tokenRow->setSpacing(ui::Sizes::wPx(2));
    auto *tokenColumn = new QVBoxLayout();
    tokenColumn->addWidget(label(QStringLiteral("Token"), body));
    m_token = picker(QStringLiteral("tokenPicker"), QStringLiteral("Select token"), body);
    connect(m_token, &QComboBox::activated, this, [this](int index) {
        const QList<AssetsModel> &tokens = m_controller->tokens();
        if (index >= 0 && index < tokens.size())
            m_controller->onTokenChange(tokens.at(index));
    });
    tokenColumn->addWidget(m_token);
    tokenRow->addLayout(tokenColumn, 1);
    auto *balanceColumn = new QVBoxLayout();
    balanceColumn->addWidget(label(QStringLiteral("Balance"), body));
    m_balanceSlot = new QHBoxLayout();
    m_balanceSlot->setSpacing(0);
    balanceColumn->addLayout(m_balanceSlot);
    tokenRow->addLayout(balanceColumn, 1);
    column->addLayout(tokenRow);

    auto *amountRow = new QHBoxLayout();
    m_amount = new QLineEdit(body);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(QStringLiteral("0.0000"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldStyle()));
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = amountPrefix(text);
        if (kept != text)
            m_amount->setText(kept);
        m_controller->onAmountChange(kept);
    });
    amountRow->addWidget(m_amount, 1);
    auto *max = new ui::TapArea([c = m_controller] { c->onMaxTap(); }, body);
    max->setObjectName(QStringLiteral("maxButton"));
    auto *maxLayout = new QHBoxLayout(max);
    maxLayout->setContentsMargins(6, 2, 6, 2);
    maxLayout->addWidget(
        ui::textLabel(QStringLiteral("MAX"), t.text(TextRole::labelSmall).withColor(t.colorScheme.primary), max));
    amountRow->addWidget(max);
    column->addLayout(amountRow);

    auto *addressRow = new QHBoxLayout();
    m_address = new QLineEdit(body);
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setPlaceholderText(QStringLiteral("Destination Address"));
    m_address->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fieldStyle()));
    connect(m_address, &QLineEdit::textEdited, m_controller, &BridgeController::onAddressChange);
    addressRow->addWidget(m_address, 1);
    auto *paste = new ui::TapArea(
        [c = m_controller] { async::startDetached(c->onAddressPaste(), QStringLiteral("Bridge Paste")); }, body);
    paste->setObjectName(QStringLiteral("pasteButton"));
    (new QHBoxLayout(paste))
        ->addWidget(AssetsImagesGen::paste.svg({.colorFilter = t.colorScheme.primary, .height = 18, .width = 18}));
    m_paste = paste;
    addressRow->addWidget(m_paste);
    auto *clear = new ui::TapArea([c = m_controller] { c->onAddressClear(); }, body);
    clear->setObjectName(QStringLiteral("clearButton"));
    (new QHBoxLayout(clear))->addWidget(AssetsImagesGen::clear.svg({.height = 18, .width = 18}));
    m_clear = clear;
    addressRow->addWidget(m_clear);
    column->addLayout(addressRow);

    m_ownAddress = new QCheckBox(QStringLiteral("I want to send funds to my address"), body);
    m_ownAddress->setObjectName(QStringLiteral("ownAddressBox"));
    m_ownAddress->setFont(t.text(TextRole::bodySmall).font());
    m_ownAddress->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(t.colorScheme.onBackground.name()));
    connect(m_ownAddress, &QCheckBox::clicked, m_controller, [this] { m_controller->onCheckBoxTap(); });
    column->addWidget(m_ownAddress);

    m_error = ui::textLabel(QString(), t.text(TextRole::labelSmall).withColor(t.colorScheme.error), body);
    m_error->setObjectName(QStringLiteral("bridgeError"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    column->addStretch(1);
    return new ui::MainCard(body, {.margin = QMargins()}, this);
}

QWidget *BridgeView::historyPane()
{
    auto *pane = new QWidget(this);
    m_historyStack = new QStackedLayout(pane);

    m_historyLoading = new QWidget(pane);
    auto *center = new QVBoxLayout(m_historyLoading);
    auto *busy = new ui::Flickr(ui::Sizes::hPx(5), m_historyLoading);
    busy->setObjectName(QStringLiteral("historyLoading"));
    center->addWidget(busy, 0, Qt::AlignCenter);
    m_historyStack->addWidget(m_historyLoading);

    // An empty history can be pulled again too.
    QScrollArea *emptyScroll = ui::verticalScroll(pane);
    auto *empty = new ui::NoData(i18n::tr(QStringLiteral("no_transactions")), true);
    empty->setObjectName(QStringLiteral("noBridgeHistory"));
    emptyScroll->setWidget(empty);
    m_emptyHistory = new ui::BrevaneRefreshIndicator(
        emptyScroll, [c = m_controller] { return c->onRefresh(); }, pane);
    m_historyStack->addWidget(m_emptyHistory);

    QScrollArea *listScroll = ui::verticalScroll(pane);
    listScroll->setObjectName(QStringLiteral("bridgeHistory"));
    auto *list = new QWidget();
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(0);
    listColumn->addLayout(m_rows);
    listColumn->addStretch(1);
    listScroll->setWidget(list);
    m_historyList = new ui::BrevaneRefreshIndicator(
        listScroll, [c = m_controller] { return c->onRefresh(); }, pane);
    m_historyStack->addWidget(m_historyList);
    return pane;
}

void BridgeView::drawTexts()
{
    if (m_amount->text() != m_controller->amountText())
        m_amount->setText(m_controller->amountText());
    if (m_address->text() != m_controller->addressText())
        m_address->setText(m_controller->addressText());
}

void BridgeView::redraw()
{
    const auto &t = brevane_theme::theme();
    BridgeController *c = m_controller;
    c->setBridgeContext(this);
    m_home->setText(BridgeController::nameOf(c->homeChain()));

    QStringList destinations;
    for (const Chain &chain : c->destinationChains())
        destinations << BridgeController::nameOf(chain);
    const QSignalBlocker blockDestination(m_destination);
    if (destinations != [this] {
            QStringList items;
            for (int i = 0; i < m_destination->count(); ++i)
                items << m_destination->itemText(i);
            return items;
        }()) {
        m_destination->clear();
        m_destination->addItems(destinations);
    }
    int chosen = -1;
    for (int i = 0; i < c->destinationChains().size(); ++i)
        if (c->destinationChain() && c->destinationChains().at(i).id == c->destinationChain()->id)
            chosen = i;
    m_destination->setCurrentIndex(chosen);

    const QSignalBlocker blockToken(m_token);
    m_token->clear();
    int selected = -1;
    for (int i = 0; i < c->tokens().size(); ++i) {
        m_token->addItem(c->tokens().at(i).ticker);
        if (c->selectedToken() && c->selectedToken()->id == c->tokens().at(i).id)
            selected = i;
    }
    m_token->setCurrentIndex(selected);

    const std::optional<AssetsModel> &token = c->selectedToken();
    const QString balanceKey = token ? token->id + QLatin1Char('|') + token->balance + QLatin1Char('|') + token->ticker
                                     : QString();
    if (!m_balance || balanceKey != m_balanceKey) {
        delete m_balance;
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (token) {
            row->addWidget(ui::CUtil::amountValueText(box, token->balance.isEmpty() ? QStringLiteral("0") : token->balance));
        } else {
            row->addWidget(new ui::ShimmerText(QStringLiteral("0.0000"), t.text(TextRole::bodySmall), box));
        }
        row->addWidget(
            ui::textLabel(QLatin1Char(' ') + (token ? token->ticker : QString()), t.text(TextRole::bodySmall), box));
        row->addStretch(1);
        box->setObjectName(QStringLiteral("tokenBalance"));
        m_balance = box;
        m_balanceSlot->addWidget(m_balance);
        m_balanceKey = balanceKey;
    }

    drawTexts();
    m_paste->setVisible(!c->hasAddress());
    m_clear->setVisible(c->hasAddress());
    m_ownAddress->setChecked(c->isOwnAddress());
    m_error->setText(c->errorText());
    m_error->setVisible(!c->errorText().isEmpty());
    m_start->setEnabled(c->canStartTransfer());
    drawHistory();
}

void BridgeView::drawHistory()
{
    BridgeController *c = m_controller;
    if (c->isHistoryLoading()) {
        m_historyStack->setCurrentWidget(m_historyLoading);
        return;
    }
    if (c->history().isEmpty()) {
        m_historyStack->setCurrentWidget(m_emptyHistory);
        return;
    }
    m_historyStack->setCurrentWidget(m_historyList);
    const bridge_rows::Lookup lookup = c->lookup();
    QList<bridge_rows::HistoryRow> rows;
    for (const QJsonValue &entry : c->history())
        rows.append(bridge_rows::rowOf(entry.toObject(), lookup));
    if (rows == m_shownRows)
        return;
    m_shownRows = rows;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < rows.size(); ++i)
        m_rows->addWidget(
            new BridgeTrxItemView(rows.at(i), i == 0, [](const QString &link) { BridgeController::openLinks(link); }));
}
