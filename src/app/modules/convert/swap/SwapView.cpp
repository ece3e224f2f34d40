/*
 * Builds the swap pane once and then repaints it from the controller's state. The constructor
 * finds the controller, makes the side cards, the button, the notes and the details, and ends with
 * a first redraw; from then on each updated signal runs redraw, which reads the controller's
 * getters and keeps no amounts or quotes of its own. Input goes the other way: edits, taps and
 * clicks are handed to the controller, whose next updated signal brings the result back. redraw
 * uses its widgets without null checks, so they must all exist before its first call.
 */
#include "app/modules/convert/swap/SwapView.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include "app/flows/HeldCancelButton.h"
#include "app/modules/convert/swap/SwapController.h"
#include "app/modules/convert/swap/SwapRules.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/utils/HeldAmount.h"
#include "ui/assets/AssetImage.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/CachedImage.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {

// The amount fields' pattern: a refused keystroke leaves the text as it was.
class AmountValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Intermediate is never returned, so each step of typing has to pass by itself: "1", "1." and
    // "1.5" are all Acceptable, and so is the empty text left when the field is cleared.
    State validate(QString &input, int &) const override { return swap_rules::acceptsInput(input) ? Acceptable : Invalid; }
};

SwapController *routeController()
{
    auto &registry = ControllerRegistry::instance();
    if (registry.isRegistered<SwapController>())
        return registry.find<SwapController>();
    // No convert binding: the pane keeps a controller of its own.
    static QPointer<SwapController> own;
    // The pointer is static, so later panes get the same controller with the form as it was left.
    // It turns null if that controller is destroyed, and the next pane then makes a new one.
    if (!own)
        own = new SwapController();
    return own;
}

QWidget *line(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(brevane_theme::theme().colorScheme.outline.name()));
    return divider;
}

// One line of the details card: the label at the left, the value at the right.
QWidget *detailView(const QString &label, QWidget *value, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, ui::Sizes::hPx(0.8), 0, 0);
    layout->addWidget(ui::textLabel(label, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), row));
    layout->addStretch(1);
    // The layout moves the value under the row, whatever parent it was made with, so hiding the
    // row hides its value as well.
    layout->addWidget(value);
    return row;
}

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    QLabel *label = ui::textLabel(QString(), t.text(TextRole::bodySmall).withColor(t.colorScheme.onBackground), parent);
    label->setObjectName(name);
    return label;
}

} // namespace

SwapView::SwapView(QWidget *parent) : QWidget(parent), m_controller(routeController())
{
    const auto &t = brevane_theme::theme();
    m_controller->setSwapContext(this);

    auto *halves = new QHBoxLayout(this);
    halves->setContentsMargins(ui::Sizes::wPx(4), ui::Sizes::hPx(2), ui::Sizes::wPx(4), ui::Sizes::hPx(2));
    halves->setSpacing(ui::Sizes::wPx(4));

    auto *left = new QVBoxLayout();
    left->setSpacing(ui::Sizes::hPx(0.8));
    // sideCard fills the struct it is given, and drawSide later writes to those widgets; index 0
    // is the pay side and 1 the receive side throughout.
    left->addWidget(sideCard(m_pay, 0));

    auto *seam = new QHBoxLayout();
    seam->addStretch(1);
    auto *exchange = new ui::IconButton(AssetsImagesGen::arrowUpDown.resource(), 20, t.colorScheme.primary, this);
    exchange->setObjectName(QStringLiteral("exchangeButton"));
    exchange->setFixedSize(ui::Sizes::hPx(4), ui::Sizes::hPx(4));
    exchange->setStyleSheet(
        QStringLiteral("border-radius: %1px; background: %2;").arg(ui::Sizes::hPx(2)).arg(t.colorScheme.surface.name()));
    connect(exchange, &QAbstractButton::clicked, m_controller, &SwapController::onChangeBetween);
    m_exchange = exchange;
    seam->addWidget(m_exchange);
    // Shares the seam with the exchange button; redraw shows one of the two at a time.
    m_busy = new ui::Flickr(ui::Sizes::hPx(4), this);
    m_busy->setObjectName(QStringLiteral("swapBusy"));
    seam->addWidget(m_busy);
    seam->addStretch(1);
    left->addLayout(seam);

    left->addWidget(sideCard(m_receive, 1));
    left->addSpacing(ui::Sizes::hPx(1.5));
    m_action = ui::filledButton(swap_rules::kSwap, t.colorScheme.primary, this);
    m_action->setObjectName(QStringLiteral("swapButton"));
    // onSwap is a coroutine that goes on through the PIN, the approval and the receipt, so it is
    // started detached and the click does not wait for its outcome. With the controller as
    // context, the connection ends when the controller does.
    connect(m_action, &QPushButton::clicked, m_controller,
            [c = m_controller] { async::startDetached(c->onSwap(), QStringLiteral("Swap")); });
    left->addWidget(m_action);
    // Its texts come from redraw; the callback is its way to ask for a failed quote again.
    m_quoteNote = new ui::ReadNote(
        QStringLiteral("swapQuoteNote"), [c = m_controller] { c->readQuoteAgain(); }, this);
    left->addWidget(m_quoteNote);
    m_held = ui::noteLabel(t.text(TextRole::bodySmall).withColor(ui::kWarningColor), QStringLiteral("swapHeldNotice"), this);
    left->addWidget(m_held);
    // Bound to the controller's hold when it is made; redraw sets the notice above it but does not
    // touch this button.
    left->addWidget(flows::heldCancelButton(m_controller->heldForm(), QStringLiteral("swapHeldCancel"), this), 0,
                    Qt::AlignLeft);
    left->addStretch(1);
    halves->addLayout(left, 1);

    auto *right = new QVBoxLayout();
    right->setSpacing(ui::Sizes::hPx(1.5));
    right->addWidget(detailsCard());
    right->addWidget(warningCard());
    right->addStretch(1);
    halves->addLayout(right, 1);

    // The pane is the receiver, so the connection ends with it even where the controller lives on.
    connect(m_controller, &SwapController::updated, this, &SwapView::redraw);
    // The controller may already hold assets, amounts or a followed swap from before this pane, so
    // the first drawing does not wait for a signal.
    redraw();
}

// Makes one side's card and leaves its changing widgets in `side`, empty until drawSide fills
// them. Only the pay side gets MAX, so m_max is set by the call with index 0 and redraw depends on
// that call.
QWidget *SwapView::sideCard(Side &side, int index)
{
    const auto &t = brevane_theme::theme();
    const QString prefix = index == 0 ? QStringLiteral("pay") : QStringLiteral("receive");
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::Sizes::hPx(0.8));

    auto *top = new QHBoxLayout();
    side.label = valueLabel(prefix + QStringLiteral("Label"), body);
    top->addWidget(side.label);
    top->addStretch(1);
    if (index == 0) {
        auto *max = new ui::TapArea(
            [c = m_controller] {
                // Asked at the tap as well, because the enabled state is only as fresh as the last
                // redraw.
                if (!c->isBusy())
                    c->onMaxTap();
            },
            body);
        max->setObjectName(QStringLiteral("maxButton"));
        auto *maxLayout = new QHBoxLayout(max);
        maxLayout->setContentsMargins(6, 2, 6, 2);
        maxLayout->addWidget(
            ui::textLabel(QStringLiteral("MAX"), t.text(TextRole::labelSmall).withColor(t.colorScheme.primary), max));
        // Selecting by object name keeps the border on this widget; a bare rule would also draw it
        // around the label inside.
        max->setStyleSheet(
            QStringLiteral("#maxButton { border: 1px solid %1; border-radius: 4px; }").arg(t.colorScheme.primary.name()));
        // A plain QWidget subclass paints a style sheet's border and background only with this
        // attribute.
        max->setAttribute(Qt::WA_StyledBackground);
        m_max = max;
        top->addWidget(max);
    }
    column->addLayout(top);

    auto *middle = new QHBoxLayout();
    side.selector = new ui::TapArea(
        [c = m_controller, index] {
            if (!c->isBusy())
                c->selectAsset(index);
        },
        body);
    side.selector->setObjectName(prefix + QStringLiteral("Selector"));
    auto *selectorLayout = new QHBoxLayout(side.selector);
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    selectorLayout->setSpacing(ui::Sizes::wPx(1));
    // Holds a place for the icon, which drawSide replaces when the asset changes, without
    // disturbing the names beside it.
    side.iconSlot = new QHBoxLayout();
    selectorLayout->addLayout(side.iconSlot);
    auto *names = new QVBoxLayout();
    names->setSpacing(0);
    side.ticker = valueLabel(prefix + QStringLiteral("Ticker"), side.selector);
    side.ticker->setFont(t.text(TextRole::titleSmall).font());
    names->addWidget(side.ticker);
    auto chainStyle = t.text(TextRole::labelSmall).withColor(t.colorScheme.onSurface).withSize(10);
    side.chain = ui::textLabel(QString(), chainStyle, side.selector);
    names->addWidget(side.chain);
    selectorLayout->addLayout(names);
    selectorLayout->addWidget(
        AssetsImagesGen::arrowDown.svg({.colorFilter = t.colorScheme.onBackground, .height = 12, .width = 12}));
    middle->addWidget(side.selector);

    side.field = new QLineEdit(body);
    side.field->setObjectName(prefix + QStringLiteral("Field"));
    side.field->setPlaceholderText(QStringLiteral("0"));
    side.field->setAlignment(Qt::AlignRight);
    // Owned by the field, since setValidator does not take ownership.
    side.field->setValidator(new AmountValidator(side.field));
    side.field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    side.field->setFont(t.text(TextRole::titleMedium).font());
    side.field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                                  .arg(t.colorScheme.onBackground.name()));
    // Only the user's edits are forwarded; the controller's own texts are set.
    if (index == 0)
        connect(side.field, &QLineEdit::textEdited, m_controller, &SwapController::onPayTextChange);
    else
        connect(side.field, &QLineEdit::textEdited, m_controller, &SwapController::onReceiveTextChange);
    middle->addWidget(side.field, 1);
    column->addLayout(middle);

    side.balance = valueLabel(prefix + QStringLiteral("Balance"), body);
    side.balance->setStyleSheet(QStringLiteral("color: %1;").arg(t.colorScheme.onSurface.name()));
    column->addWidget(side.balance);

    return new ui::MainCard(body, {.margin = QMargins()}, this);
}

// Provider, slippage and deadline are written once here, while the rate and the bound are kept as
// members for redraw. Their whole rows are kept too, so that a label disappears together with its
// value.
QWidget *SwapView::detailsCard()
{
    const auto &t = brevane_theme::theme();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, ui::Sizes::hPx(0.8));
    column->setSpacing(0);
    column->addWidget(
        detailView(QStringLiteral("Provider"), AssetsImagesGen::brevaneLogo.image({.height = ui::Sizes::hPx(2.4)}), body));
    column->addSpacing(ui::Sizes::hPx(0.8));
    column->addWidget(line(body));
    m_rate = valueLabel(QStringLiteral("rateValue"), body);
    m_rateRow = detailView(QStringLiteral("Rate"), m_rate, body);
    column->addWidget(m_rateRow);
    QLabel *slippage = valueLabel(QStringLiteral("slippageValue"), body);
    // Shows kSlippage as "0.5%", but the bounds are computed in SwapRules.cpp with their own
    // factors of 995 and 1005 per 1000. A change to one has to be made in the other as well.
    slippage->setText(QString::number(swap_rules::kSlippage) + QStringLiteral("%"));
    column->addWidget(detailView(QStringLiteral("Slippage"), slippage, body));
    // The bound; while its quote is on the way "Reading…", and "Not read"
    // when it could not be: never a bound of 0.
    auto *limitBox = new QWidget(body);
    auto *limitLayout = new QHBoxLayout(limitBox);
    limitLayout->setContentsMargins(0, 0, 0, 0);
    // Three widgets share this box: the bound, the pending words and the failed words. redraw
    // shows the bound only when neither of the others applies.
    m_limit = valueLabel(QStringLiteral("limitValue"), limitBox);
    limitLayout->addWidget(m_limit);
    m_limitPending = ui::unreadValue(false, t.text(TextRole::bodySmall), limitBox);
    m_limitPending->setObjectName(QStringLiteral("limitPending"));
    limitLayout->addWidget(m_limitPending);
    m_limitFailed = ui::unreadValue(true, t.text(TextRole::bodySmall), limitBox);
    m_limitFailed->setObjectName(QStringLiteral("limitNotRead"));
    limitLayout->addWidget(m_limitFailed);
    m_limitRow = detailView(QString(), limitBox, body);
    // detailView returns just the row, so its label is looked up. The row's own label is its only
    // direct QLabel child, and findChild prefers it to the labels nested in limitBox. Its text
    // starts empty because redraw names the bound by the edit mode.
    m_limitLabel = m_limitRow->findChild<QLabel *>();
    m_limitLabel->setObjectName(QStringLiteral("limitLabel"));
    column->addWidget(m_limitRow);
    QLabel *deadline = valueLabel(QStringLiteral("deadlineValue"), body);
    deadline->setText(QStringLiteral("5min"));
    column->addWidget(detailView(QStringLiteral("Swap Deadline"), deadline, body));
    return new ui::MainCard(body, {.margin = QMargins()}, this);
}

QWidget *SwapView::warningCard()
{
    const auto &t = brevane_theme::theme();
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ui::Sizes::wPx(1.5));
    row->addWidget(AssetsImagesGen::exclamationTriangle.svg({.colorFilter = ui::kWarningColor, .height = 20, .width = 20}),
                   0, Qt::AlignTop);
    QLabel *text = ui::textLabel(QStringLiteral("Due to rate fluctuation, there may be a slight difference between the "
                                                "amount you actually receive and the estimated amount on this page."),
                                 t.text(TextRole::bodySmall).withColor(ui::kWarningColor), body);
    // Without wrapping, the label's minimum width would be that of the whole sentence, which would
    // push the two halves of the pane apart.
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return new ui::MainCard(body, {.color = ui::kWarningColor, .margin = QMargins()}, this);
}

// Brings one side's widgets in line with the controller. It runs on every update, also while the
// user types, so the icon and the field's text are replaced only when they differ.
void SwapView::drawSide(Side &side, int index)
{
    SwapController *c = m_controller;
    const std::optional<Asset> &asset = index == 0 ? c->payAsset() : c->receiveAsset();
    const QString iconUrl = asset ? asset->iconUrl : QString();
    const QString ticker = asset ? asset->ticker : QString();
    // The icon is made from both the URL and the ticker, so a change of either one makes a new
    // one; a new balance or amount leaves it alone.
    const QString key = iconUrl + QLatin1Char('|') + ticker;
    if (!side.icon || side.iconKey != key) {
        // Deleting the widget also takes it out of the slot's layout, so the new icon does not end
        // up beside the old one. On the first call there is none, and deleting null does nothing.
        delete side.icon;
        side.icon = CachedImage::coinIcon(iconUrl, ticker, ui::Sizes::hPx(3.2), ui::Sizes::hPx(3.2));
        side.iconSlot->addWidget(side.icon);
        side.iconKey = key;
    }
    side.ticker->setText(ticker);
    side.chain->setText(asset ? asset->chainName : QString());
    // The edit mode in which this side is the computed one: after an edit of the pay amount (mode
    // 1) the receive side is labelled as the estimate, after an edit of the receive amount (mode
    // 2) the pay side is. In mode 0 neither is.
    const int estimated = index == 0 ? 2 : 1;
    side.label->setText((c->editMode() == estimated ? QStringLiteral("Estimate") : QString())
                        + (index == 0 ? QStringLiteral(" Pay") : QStringLiteral(" Receive")));
    const QString text = index == 0 ? c->payText() : c->receiveText();
    // Setting a text moves the cursor to the end, so writing back the text just typed would throw
    // the user out of the middle of an amount.
    if (side.field->text() != text)
        side.field->setText(text);
    // The estimate's place while its quote is read, or once it could not be.
    const bool estimate = c->editMode() == estimated;
    // A placeholder is seen only in an empty field, so these words depend on the controller having
    // emptied the estimate. Reading takes precedence over an earlier failure.
    side.field->setPlaceholderText(estimate && c->isQuoting()                 ? ui::kReadingValue
                                   : estimate && !c->quoteFailure().isEmpty() ? ui::kNotReadValue
                                                                              : QStringLiteral("0"));
    // Only a running swap locks the inputs. During a quote they stay open, since a further edit
    // simply replaces that quote.
    side.field->setEnabled(!c->isBusy());
    side.selector->setEnabled(!c->isBusy());
    // Never more than is held: rounded down, as on every convert tab.
    QString balance = ui::kReadingValue; // none of the wallet's is stored yet
    // A balance that was read as 0 is shown as a number, while one not yet read, or a side with no
    // asset, keeps the reading words.
    if (asset && asset->balanceRead)
        balance = held_amount::roundedDown(asset->balance);
    side.balance->setText(QStringLiteral("Balance: ") + balance);
}

void SwapView::redraw()
{
    SwapController *c = m_controller;
    // The controller keeps a single context and may be shared between panes, so each redraw claims
    // it for this one.
    c->setSwapContext(this);
    drawSide(m_pay, 0);
    drawSide(m_receive, 1);
    m_max->setEnabled(!c->isBusy());
    // Quoting and swapping both show the spinner and take away the exchange button, so the sides
    // cannot be switched from here until either is over.
    const bool busy = c->isQuoting() || c->isBusy();
    m_busy->setVisible(busy);
    m_exchange->setVisible(!busy);
    m_action->setText(c->buttonText());
    // Rests on canSwap alone, so the rules on quotes and followed swaps stay in the controller.
    m_action->setEnabled(c->canSwap());
    ui::showNote(m_held, c->heldNotice());

    const QString payTicker = c->payAsset() ? c->payAsset()->ticker : QString();
    const QString receiveTicker = c->receiveAsset() ? c->receiveAsset()->ticker : QString();
    // The fixed format keeps a small rate from turning into exponent notation such as 1.5e-05. A
    // rate of 1.23456 reads 1.2346; it is for display only.
    m_rate->setText(QStringLiteral("1 ") + payTicker + QStringLiteral(" ≈ ")
                    + swap_rules::fourPlaces(QString::number(c->rate(), 'f', 18)) + QLatin1Char(' ') + receiveTicker);
    // A rate of 0 means there is none to show, and a wrap is one to one, so the row is hidden for
    // both.
    m_rateRow->setVisible(!c->isWrap() && c->rate() > 0);
    m_limitLabel->setText(c->editMode() == 2 ? QStringLiteral("Maximum Pay") : QStringLiteral("Minimum Receive"));
    const bool notRead = !c->quoteFailure().isEmpty();
    m_limit->setText(c->limitText());
    m_limit->setVisible(!c->isQuoting() && !notRead);
    m_limitPending->setVisible(c->isQuoting());
    m_limitFailed->setVisible(notRead);
    m_quoteNote->setTexts(c->quoteNote(), c->quoteFailure());
    // Before any edit there is no side to bound, and a wrap has no price movement to bound
    // against. The label set above for mode 0 is therefore never seen.
    m_limitRow->setVisible(!c->isWrap() && c->editMode() != 0);
}
