/*
 * Builds the stake pane as three columns (product cards, form, own stakes) around one
 * StakeController. Its updated signal runs redraw, which renews the cards, the note on the figures
 * and the form; the list of own stakes is not called from there. A tap on a card goes back to the
 * controller through onChangeStake. The cards are compared with a record of what they last showed
 * and are rebuilt only on a difference.
 */
#include "app/modules/convert/stake/StakeView.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/modules/convert/stake/StakeController.h"
#include "app/modules/convert/stake/StakeFormView.h"
#include "app/modules/convert/stake/StakeItem.h"
#include "app/modules/convert/stake/StakeListView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/settings/InstallSettings.h"
#include "ui/theme/Sizes.h"
#include "ui/widgets/ReadNote.h"

namespace {

StakeController *routeController()
{
    auto &registry = ControllerRegistry::instance();
    if (registry.isRegistered<StakeController>())
        return registry.find<StakeController>();
    // No convert binding: the pane keeps a controller of its own.
    static QPointer<StakeController> own;
    // The pointer turns null when the controller is destroyed, so the next call makes a new one;
    // until then every pane that comes this way shares it. It is made without a parent, so no view
    // owns it.
    if (!own)
        own = new StakeController();
    return own;
}

} // namespace

StakeView::StakeView(QWidget *parent) : QWidget(parent), m_controller(routeController())
{
    m_controller->setStakeContext(this);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(ui::Sizes::wPx(3), ui::Sizes::hPx(2), ui::Sizes::wPx(3), ui::Sizes::hPx(2));
    columns->setSpacing(ui::Sizes::wPx(3));

    // The cards have a widget and layout to themselves, so drawProducts can empty it without
    // touching the note and the stretch below.
    auto *products = new QWidget(this);
    products->setObjectName(QStringLiteral("stakeProducts"));
    m_products = new QVBoxLayout(products);
    m_products->setContentsMargins(0, 0, 0, 0);
    m_products->setSpacing(ui::Sizes::hPx(1));
    auto *productsColumn = new QVBoxLayout();
    productsColumn->setSpacing(ui::Sizes::hPx(1));
    productsColumn->addWidget(products);
    m_figuresNote = new ui::ReadNote(
        QStringLiteral("stakeFiguresNote"), [c = m_controller] { c->readFiguresAgain(); }, this);
    productsColumn->addWidget(m_figuresNote);
    productsColumn->addStretch(1);
    columns->addLayout(productsColumn, 1);

    m_form = new StakeFormView(m_controller, this);
    m_form->setObjectName(QStringLiteral("stakeForm"));
    columns->addWidget(m_form, 1);

    m_stakes = new StakeListView(m_controller, this);
    m_stakes->setObjectName(QStringLiteral("ownStakes"));
    columns->addWidget(m_stakes, 1);

    connect(m_controller, &StakeController::updated, this, &StakeView::redraw);
    // The signal only tells of later changes, so the first state is drawn here, once the children
    // that redraw uses exist.
    redraw();
}

QString StakeView::tokenIconUrl(const StakeController *controller)
{
    const std::optional<Token> &token = controller->stakeToken();
    if (token && token->tokenIcon && !token->tokenIcon->isEmpty())
        return *token->tokenIcon;
    const InstallSettings &settings = InstallSettings::instance();
    return settings.tokenServerOrigin() + QStringLiteral("/images/") + settings.value(QStringLiteral("brvnTokenContract"))
           + QStringLiteral(".png");
}

void StakeView::drawProducts()
{
    StakeController *c = m_controller;
    // Made again only when what the cards show changed (never on typing).
    const std::optional<Chain> &chain = c->network();
    const std::optional<Token> &token = c->stakeToken();
    // Whatever a card shows or depends on must be in this list, or the card goes stale. The last
    // two entries tell a missing chain or token from one with empty texts, as that decides whether
    // a card is made. The failure is noted as a flag, since the cards take only whether there was
    // one.
    const QStringList shown{chain ? chain->chainIcon + chain->chainTicker : QString(),
                            token ? tokenIconUrl(c) + token->tokenTicker : QString(),
                            c->nativeLockedAmount().value_or(QStringLiteral("-")),
                            c->nativeLockedPercent().value_or(QStringLiteral("-")),
                            c->tokenLockedAmount().value_or(QStringLiteral("-")),
                            c->tokenLockedPercent().value_or(QStringLiteral("-")),
                            c->isNativeSelected() ? QStringLiteral("native") : QStringLiteral("token"),
                            c->figuresFailure().isEmpty() ? QString() : QStringLiteral("not read"),
                            chain ? QStringLiteral("chain") : QString(),
                            token ? QStringLiteral("token") : QString()};
    if (shown == m_productsShown)
        return;
    m_productsShown = shown;
    while (QLayoutItem *item = m_products->takeAt(0)) {
        // Later: the tap that asked for this redraw may still be in a card.
        if (QWidget *w = item->widget()) {
            // Deletion waits for the event loop, so without hiding, the old card would stay
            // visible beside the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *column = m_products->parentWidget();
    if (chain)
        m_products->addWidget(new StakeItem(
            chain->chainIcon, chain->chainTicker, c->nativeLockedAmount(), c->nativeLockedPercent(),
            !c->figuresFailure().isEmpty(), c->isNativeSelected(), [c] { c->onChangeStake(0); }, column));
    if (token)
        m_products->addWidget(new StakeItem(
            tokenIconUrl(c), token->tokenTicker, c->tokenLockedAmount(), c->tokenLockedPercent(),
            !c->figuresFailure().isEmpty(), !c->isNativeSelected(), [c] { c->onChangeStake(1); }, column));
    m_products->addStretch(1);
}

void StakeView::redraw()
{
    // Set again on each redraw, as panes sharing the controller may replace each other's context;
    // the last one redrawn holds it.
    m_controller->setStakeContext(this);
    drawProducts();
    m_figuresNote->setTexts(m_controller->figuresNote(), m_controller->figuresFailure());
    m_form->redraw();
}
