/*
 * Shows the buy flow's plans as cards and keeps the dialog in step with the controller. The
 * constructor builds the widgets that stay for the dialog's whole life; the cards are made
 * separately, because the list of plans can change while it is open. Taps on a card or on "Select"
 * change nothing here: they go to the controller's keys object, and the result is seen when the
 * controller signals an update and the state is read again. Cards are replaced only when the plans
 * or the chosen key type differ from what was last drawn.
 */
#include "app/modules/node/keys/PlanDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/KeyParts.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/signin/SignInParts.h"
#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

namespace {

using node_keys::Flow;

// The label lets mouse events through, so a tap on the text still reaches the card button below
// it.
QLabel *cardLine(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // the price's "usd" is the service's text
    label->setText(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(brevane_theme::theme().text(brevane_theme::TextRole::bodyMedium).font());
    return label;
}

// A plan's card; a tap on it chooses the plan.
QPushButton *planCard(const node_keys::Plan &plan, bool chosen, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *card = new QPushButton(parent);
    card->setObjectName(QStringLiteral("plan") + plan.name);
    card->setFixedWidth(ui::Sizes::wPx(32));
    card->setMinimumHeight(ui::Sizes::hPx(30));
    // The border is 2px in both cases, so choosing a card changes its colour and not its width.
    card->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 10px; }")
            .arg(t.colorScheme.surface.name(), chosen ? t.colorScheme.primary.name() : t.colorScheme.outline.name()));
    auto *column = new QVBoxLayout(card);
    column->setSpacing(ui::Sizes::hPx(0.8));
    auto *top = new QHBoxLayout();
    top->addStretch(1);
    // The plan named kLite gets its own icon and every other name gets the trial icon; the
    // validity line below splits the plans the same way, so a further plan needs a case in both
    // places.
    QLabel *icon = node_keys::svgLabel(plan.name == node_keys::kLite ? AssetsImagesGen::planOnSurface
                                                                     : AssetsImagesGen::trialIcon,
                                       ui::Sizes::hPx(6), card);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(icon);
    top->addStretch(1);
    column->addLayout(top);
    QLabel *name = cardLine(plan.name, QStringLiteral("planName"), card);
    name->setFont(t.text(brevane_theme::TextRole::titleMedium).font());
    column->addWidget(name);
    if (chosen) {
        QLabel *mark = node_keys::svgLabel(AssetsImagesGen::checkCircle, ui::Sizes::hPx(2.8), card, t.colorScheme.primary);
        mark->setObjectName(QStringLiteral("chosenMark"));
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(mark, 0, Qt::AlignHCenter);
    }
    column->addWidget(cardLine(QStringLiteral("Stock: ") + plan.fields.value(QStringLiteral("stock")).toString(),
                               QStringLiteral("planStock"), card));
    // The value is invalid when the plan carries no "brv" field, which is not the same as a price
    // of 0.
    const QVariant brv = plan.fields.value(QStringLiteral("brv"));
    // A plan whose quote failed shows no price rather than 0.
    const QString price = brv.isValid() ? node_keys::fixed4(brv) : QStringLiteral("-");
    column->addWidget(cardLine(QStringLiteral("Price: ") + price + QStringLiteral(" BRV ($")
                                   + node_keys::usdText(plan.fields.value(QStringLiteral("usd"))) + QStringLiteral(")"),
                               QStringLiteral("planPrice"), card));
    column->addWidget(
        cardLine(QStringLiteral("Validity: ")
                     + (plan.name == node_keys::kLite ? QStringLiteral("2 Years") : QStringLiteral("3 Months")),
                 QStringLiteral("planValidity"), card));
    return card;
}

} // namespace

// The final redraw uses nearly all the members, so they must be set before it. Without a
// controller nothing is connected to updates and redraw returns at once, which leaves a dialog
// with no cards.
PlanDialog::PlanDialog(NodeController *controller, QWidget *parent) : RewardCard(0.75, parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5), ui::Sizes::wPx(2.5), ui::Sizes::hPx(2.5));
    layout->setSpacing(ui::Sizes::hPx(1.5));
    auto *title = node_signin::titleRow(
        QStringLiteral("Select Plan"), [this] { closeLayer(); }, this);
    if (auto *label = title->findChild<QLabel *>(QStringLiteral("dialogTitle")))
        label->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_cardRow = new QHBoxLayout();
    m_cardRow->setSpacing(ui::Sizes::wPx(2));
    layout->addLayout(m_cardRow);

    m_referTitle = new QLabel(QStringLiteral("Refer Code Applied:"), this);
    m_referTitle->setObjectName(QStringLiteral("referTitle"));
    m_referTitle->setAlignment(Qt::AlignCenter);
    m_referCode = new QLabel(this);
    m_referCode->setTextFormat(Qt::PlainText);
    m_referCode->setObjectName(QStringLiteral("referCode"));
    m_referCode->setAlignment(Qt::AlignCenter);
    m_referCode->setStyleSheet(QStringLiteral("color: %1;").arg(t.colorScheme.primary.name()));
    layout->addWidget(m_referTitle);
    layout->addWidget(m_referCode);

    m_stockWarning = node_keys::errorCard(AssetsImagesGen::exclamationCircle,
                                          QStringLiteral("Stock not available, wait for next batch."),
                                          QStringLiteral("stockWarning"), this);
    layout->addWidget(m_stockWarning);
    m_blocked = node_signin::errorLine(this);
    m_blocked->setObjectName(QStringLiteral("planBlocked"));
    m_blocked->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_blocked);

    m_select = node_rewards::actionButton(QStringLiteral("Select"), QStringLiteral("selectButton"), this);
    // The handlers hold a guarded pointer because the controller may be destroyed while the dialog
    // is still open; a click then does nothing.
    QPointer<NodeController> node(controller);
    connect(m_select, &QPushButton::clicked, this, [node] {
        if (node)
            async::startDetached(node->keys()->selectPlan(), kNodeLogTag + QStringLiteral("select plan"));
    });
    layout->addWidget(m_select);

    if (controller)
        connect(controller, &Controller::updated, this, &PlanDialog::redraw);
    redraw();
}

void PlanDialog::redrawCards(const QList<node_keys::Plan> &prices, const QString &keyType)
{
    // A card may be the sender of the click that asked for this redraw.
    for (QPushButton *card : std::as_const(m_cards)) {
        // deleteLater removes the card only once control is back in the event loop, so it is
        // hidden and taken out of the row now. Otherwise old and new cards would share the row
        // until then.
        card->hide();
        m_cardRow->removeWidget(card);
        card->deleteLater();
    }
    m_cards.clear();
    for (int i = 0; i < prices.size(); ++i) {
        // While no key type is set the first card carries the mark. With a key type set the name
        // decides, so a type that matches no plan leaves every card unmarked.
        const bool chosen = keyType.isEmpty() ? i == 0 : prices.at(i).name == keyType;
        QPushButton *card = planCard(prices.at(i), chosen, this);
        QPointer<NodeController> node(m_controller);
        // The index is the plan's place in the list drawn here. It stays right because redraw
        // rebuilds the cards when names, fields or order change.
        connect(card, &QPushButton::clicked, this, [node, i] {
            if (node)
                node->keys()->choosePlan(i);
        });
        m_cardRow->addWidget(card);
        m_cards.append(card);
    }
    // Copies are kept rather than references, since the state itself will have moved on when the
    // next update is compared with them.
    m_drawnPrices = prices;
    m_drawnKeyType = keyType;
}

void PlanDialog::redraw()
{
    if (!m_controller)
        return;
    const NodeKeys::State &s = m_controller->keys()->state(Flow::Buy);
    // The sizes must be compared first: std::equal is given no end for the second list, so with 3
    // new plans against 2 drawn it would read past the end. The key type counts too, because it
    // moves the mark even when the plans are the same.
    const bool samePlans = s.keyType == m_drawnKeyType && s.prices.size() == m_drawnPrices.size()
                           && std::equal(s.prices.cbegin(), s.prices.cend(), m_drawnPrices.cbegin(),
                                         [](const node_keys::Plan &a, const node_keys::Plan &b) {
                                             return a.name == b.name && a.fields == b.fields;
                                         });
    if (!samePlans)
        redrawCards(s.prices, s.keyType);
    const QString code = m_controller->keys()->appliedReferCode();
    m_referTitle->setVisible(!code.isEmpty());
    m_referCode->setVisible(!code.isEmpty());
    m_referCode->setText(QStringLiteral("(") + code + QStringLiteral(")"));
    // The stock comes from the state's own value and not from the text on the cards. At 0 the
    // warning shows and "Select" is off; from 1 up the warning goes.
    const bool inStock = node_keys::stockOf(s.planStock) >= 1;
    m_stockWarning->setVisible(!inStock);
    const node_keys::Plan *chosen = node_keys::planNamed(s.prices, s.keyType);
    const bool priced = node_keys::priceOf(chosen).has_value();
    // The quote message needs a chosen plan that has no price. With no plan chosen the line stays
    // empty, as there is no failed quote to report.
    m_blocked->setText(priced || !chosen ? QString() : node_keys::kQuoteFailed);
    m_select->setEnabled(inStock && priced);
}
