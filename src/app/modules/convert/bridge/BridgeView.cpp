/*
 * Builds the bridge form and the history pane once, then fills them from the controller's state.
 * What the user types or picks goes to the controller; its updated signal brings a full redraw(),
 * while formTextsChanged refreshes just the two text fields. The history is tracked by revision:
 * drawHistory() first lets followHistory() bring the row model to the controller's list, then
 * picks the one page of the stack that fits the state. Both panes must exist before the first
 * redraw, which writes to widgets of each.
 */
#include "app/modules/convert/bridge/BridgeView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/flows/HeldCancelButton.h"
#include "app/modules/convert/ConvertController.h"
#include "app/modules/convert/bridge/BridgeController.h"
#include "app/modules/convert/bridge/BridgeTrxItemView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/AppStyle.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/BrevaneRefreshIndicator.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"
#include "ui/widgets/VisibleRowsView.h"

using brevane_theme::TextRole;

namespace {

// Gives the registered controller when there is one. Otherwise all views built without a binding
// share one fallback, which has no parent and therefore outlives the view that first asked for it.
BridgeController *routeController()
{
    auto &registry = ControllerRegistry::instance();
    if (registry.isRegistered<BridgeController>())
        return registry.find<BridgeController>();
    // No convert binding: the pane keeps a controller of its own.
    static QPointer<BridgeController> own;
    // A QPointer turns null when its object is destroyed, so a fallback deleted elsewhere is made
    // anew here instead of being returned as a dangling pointer.
    if (!own)
        own = new BridgeController();
    return own;
}

QLabel *label(const QString &text, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    return ui::textLabel(text, t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), parent);
}

} // namespace

// Takes the longest match that starts at the first character, so the text is cut at the first
// thing that does not fit: "12.5abc" gives "12.5", "1.2.3" gives "1.2", "0,5" gives "0". A leading
// point has no digit before it, so ".5" gives "". A 19th decimal is dropped, while the digits
// before the point are not limited.
QString BridgeView::amountPrefix(const QString &text)
{
    // Static, so the pattern is compiled once and not at each keystroke.
    static const QRegularExpression pattern(QStringLiteral("^\\d+\\.?\\d{0,18}"));
    return pattern.match(text).captured(0);
}

BridgeView::BridgeView(QWidget *parent) : QWidget(parent), m_controller(routeController())
{
    m_controller->setBridgeContext(this);
    auto *halves = new QHBoxLayout(this);
    halves->setContentsMargins(ui::Sizes::wPx(4), ui::Sizes::hPx(2), ui::Sizes::wPx(4), ui::Sizes::hPx(2));
    halves->setSpacing(ui::Sizes::wPx(4));

    auto *left = new QVBoxLayout();
    left->setSpacing(ui::Sizes::hPx(1.5));
    QScrollArea *scroll = ui::verticalScroll(this);
    // The scroll area takes ownership of the card. Its stretch of 1 in the column gives it the
    // spare height, which keeps the note, the button and the held notice below the form instead of
    // scrolling with it.
    scroll->setWidget(formCard());
    left->addWidget(scroll, 1);
    m_startNote = new ui::ReadNote(
        QStringLiteral("bridgeStartNote"), [c = m_controller] { c->readAgain(); }, this);
    left->addWidget(m_startNote);
    const auto &t = brevane_theme::theme();
    m_start = ui::filledButton(QStringLiteral("Start Transfer"), t.colorScheme.primary, this);
    m_start->setObjectName(QStringLiteral("startTransferButton"));
    // The controller is the connection's context because the lambda holds its pointer: Qt drops
    // the connection when the controller is destroyed. The transfer runs detached, so the click
    // returns at once.
    connect(m_start, &QPushButton::clicked, m_controller,
            [c = m_controller] { async::startDetached(c->checkBridgeFee(), QStringLiteral("Bridge Transfer")); });
    left->addWidget(m_start);
    m_held = ui::noteLabel(t.text(TextRole::bodySmall).withColor(ui::kWarningColor), QStringLiteral("bridgeHeldNotice"),
                           this);
    left->addWidget(m_held);
    left->addWidget(flows::heldCancelButton(m_controller->heldForm(), QStringLiteral("bridgeHeldCancel"), this), 0,
                    Qt::AlignLeft);
    halves->addLayout(left, 1);
    halves->addWidget(historyPane(), 1);

    // The signals report later changes, so the state the controller already holds is drawn by the
    // direct call after them. That call stays last in the constructor, since it uses the widgets
    // that formCard() and historyPane() create.
    connect(m_controller, &BridgeController::updated, this, &BridgeView::redraw);
    connect(m_controller, &BridgeController::formTextsChanged, this, &BridgeView::drawTexts);
    redraw();
}

// Creates the form's widgets without their values; redraw() supplies the networks, the tokens, the
// balance and the error. The handlers connected here use signals that Qt emits for user actions
// and not for programmatic changes, which keeps a redraw from being taken for input.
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
    m_home->setStyleSheet(brevane_theme::fieldStyle());
    column->addWidget(m_home);

    column->addWidget(label(QStringLiteral("Destination network"), body));
    m_destination = new ui::Dropdown(QStringLiteral("destinationPicker"), QStringLiteral("Select destination network"),
                                     t.colorScheme.surface, body);
    // The index is a position in the controller's list, because redraw() adds the choices in that
    // same order. A new order or an extra entry there would make this pick the wrong chain.
    connect(m_destination, &QComboBox::activated, this, [this](int index) {
        const QList<Chain> &chains = m_controller->destinationChains();
        // The list is read at the moment of the choice and may be shorter than the one drawn, so
        // the index is checked before it is used.
        if (index >= 0 && index < chains.size())
            m_controller->onDestinationChainChange(chains.at(index));
    });
    column->addWidget(m_destination);

    // "Token" and "Balance" on one line, the dropdown and the balance under them.
    auto *tokenGrid = new QGridLayout();
    tokenGrid->setHorizontalSpacing(ui::Sizes::wPx(2));
    tokenGrid->setVerticalSpacing(ui::Sizes::hPx(0.8));
    tokenGrid->addWidget(label(QStringLiteral("Token"), body), 0, 0);
    tokenGrid->addWidget(label(QStringLiteral("Balance"), body), 0, 1);
    m_token = new ui::Dropdown(QStringLiteral("tokenPicker"), QStringLiteral("Select token"), t.colorScheme.surface, body);
    // Works by position like the network picker: the choices must stay in the order of the
    // controller's tokens.
    connect(m_token, &QComboBox::activated, this, [this](int index) {
        const QList<AssetsModel> &tokens = m_controller->tokens();
        if (index >= 0 && index < tokens.size())
            m_controller->onTokenChange(tokens.at(index));
    });
    tokenGrid->addWidget(m_token, 1, 0);
    // Left empty here. redraw() puts one box in it and replaces that box when the balance's key
    // changes.
    m_balanceSlot = new QHBoxLayout();
    m_balanceSlot->setSpacing(0);
    tokenGrid->addLayout(m_balanceSlot, 1, 1);
    tokenGrid->setColumnStretch(0, 1);
    tokenGrid->setColumnStretch(1, 1);
    column->addLayout(tokenGrid);

    auto *amountRow = new QHBoxLayout();
    m_amount = new QLineEdit(body);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(QStringLiteral("0.0000"));
    // This is a hint for on-screen keyboards and filters nothing; the text is cut to an amount in
    // the textEdited handler.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(brevane_theme::fieldStyle()));
    // textEdited comes from typing and pasting but not from setText(), so neither the correction
    // below nor drawTexts() calls this handler again.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = amountPrefix(text);
        // Written back only when something was cut, because setText() moves the cursor to the end.
        // Typing "1.5x" leaves "1.5" in the field, and the controller gets "1.5" as well.
        if (kept != text)
            m_amount->setText(kept);
        m_controller->onAmountChange(kept);
    });
    amountRow->addWidget(m_amount, 1);
    auto *max = new ui::TapArea([c = m_controller] { async::startDetached(c->onMaxTap(), QStringLiteral("Bridge MAX")); },
                                body);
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
    m_address->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(brevane_theme::fieldStyle()));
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
    // clicked is not emitted by setChecked(), so redraw() can set the box without calling
    // onCheckBoxTap(). The box has already toggled itself when this runs; the next redraw sets it
    // to what the controller holds.
    connect(m_ownAddress, &QCheckBox::clicked, m_controller, [this] { m_controller->onCheckBoxTap(); });
    column->addWidget(m_ownAddress);

    m_error = ui::textLabel(QString(), t.text(TextRole::labelSmall).withColor(t.colorScheme.error), body);
    m_error->setObjectName(QStringLiteral("bridgeError"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    column->addStretch(1);
    return new ui::MainCard(body, {.margin = QMargins()}, this);
}

// Returns the note so that its texts can be set later, but the stack holds the page around it.
// Callers reach that page through parentWidget(), so the note must stay a direct child of the
// page: with another container between them, the stack would be asked for a widget it does not
// hold.
ui::ReadNote *BridgeView::centredNote(const QString &name, std::function<void()> readAgain, QWidget *pane)
{
    auto *page = new QWidget(pane);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *note = new ui::ReadNote(name, std::move(readAgain), page, Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    return note;
}

// Builds the five pages of the history: loading, before the start-up, failed, empty and the list.
// drawHistory() chooses among them by widget, so their order in the stack has no meaning beyond
// the first one added, which is current until the first draw.
QWidget *BridgeView::historyPane()
{
    auto *pane = new QWidget(this);
    m_historyStack = new QStackedLayout(pane);

    m_historyLoading = new QWidget(pane);
    auto *center = new QVBoxLayout(m_historyLoading);
    center->addStretch(1);
    auto *busy = new ui::Flickr(ui::Sizes::hPx(5), m_historyLoading);
    busy->setObjectName(QStringLiteral("historyLoading"));
    center->addWidget(busy, 0, Qt::AlignCenter);
    const auto &t = brevane_theme::theme();
    QLabel *note = ui::textLabel(BridgeController::kHistoryNote,
                                 t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), m_historyLoading);
    note->setObjectName(QStringLiteral("historyNote"));
    center->addWidget(note, 0, Qt::AlignCenter);
    center->addStretch(1);
    m_historyStack->addWidget(m_historyLoading);

    // The history is read once the start-up read the bridge: until then the
    // pane says so, and reads the start-up again as the line above the form does.
    m_historyBeforeStart = centredNote(
        QStringLiteral("historyBeforeStart"), [c = m_controller] { c->readAgain(); }, pane);
    // This text is fixed and set once. The failed page gets its text in drawHistory(), since the
    // reason can differ from one read to the next.
    m_historyBeforeStart->setTexts({}, BridgeController::kHistoryBeforeStart);
    m_historyStack->addWidget(m_historyBeforeStart->parentWidget());
    m_historyFailed = centredNote(
        QStringLiteral("historyFailed"),
        [c = m_controller] { async::startDetached(c->getBridgeTrx(false), QStringLiteral("Bridge History")); }, pane);
    m_historyStack->addWidget(m_historyFailed->parentWidget());

    // An empty history can be pulled again too.
    QScrollArea *emptyScroll = ui::verticalScroll(pane);
    auto *empty = new ui::NoData(i18n::tr(QStringLiteral("no_transactions")), true);
    empty->setObjectName(QStringLiteral("noBridgeHistory"));
    emptyScroll->setWidget(empty);
    m_emptyHistory = new ui::BrevaneRefreshIndicator(
        emptyScroll, [c = m_controller] { return c->onRefresh(); }, pane);
    m_historyStack->addWidget(m_emptyHistory);

    // The rows in sight only have widgets; the list's model is merged by key.
    m_model = new RowModel([](const bridge_rows::HistoryRow &row) { return row.key; }, this);
    m_list = new ui::VisibleRowsView(pane);
    m_list->setObjectName(QStringLiteral("bridgeHistory"));
    m_list->setModel(m_model);
    // The first function builds the widget of a row from the model's entry at that position when
    // the view asks for it, so m_model must be set before the list needs rows. Links go through a
    // static call, so the rows keep no pointer to the controller for them.
    m_list->setRows(
        [this](int row) {
            return new BridgeTrxItemView(m_model->rowAt(row), false,
                                         [](const QString &link) { BridgeController::openLinks(link); });
        },
        [](int) { return 0; }); // every row is one height
    // The space above the first row stays above the list.
    m_historyList = new QWidget(pane);
    auto *listColumn = new QVBoxLayout(m_historyList);
    listColumn->setContentsMargins(0, ui::Sizes::hPx(1), 0, 0);
    listColumn->addWidget(new ui::BrevaneRefreshIndicator(
        m_list, [c = m_controller] { return c->onRefresh(); }, m_historyList));
    m_historyStack->addWidget(m_historyList);
    return pane;
}

// Each field is compared before it is set, because setText() moves the cursor to the end and drops
// the undo history. When the controller's text is what the user has just typed, the field is left
// alone and typing in the middle of an amount goes on there.
void BridgeView::drawTexts()
{
    if (m_amount->text() != m_controller->amountText())
        m_amount->setText(m_controller->amountText());
    if (m_address->text() != m_controller->addressText())
        m_address->setText(m_controller->addressText());
}

// Runs at each update of the controller, however small, so it must leave alone what the user is
// working with: the text fields are set only when they differ, and the balance is rebuilt only
// when its key changes.
void BridgeView::redraw()
{
    const auto &t = brevane_theme::theme();
    BridgeController *c = m_controller;
    c->setBridgeContext(this);
    m_home->setText(BridgeController::nameOf(c->homeChain()));

    QList<ui::Dropdown::Item> destinations;
    // Stays -1, which means no choice, when the controller has no destination or its id is not
    // among the chains listed.
    int chosen = -1;
    for (int i = 0; i < c->destinationChains().size(); ++i) {
        const Chain &chain = c->destinationChains().at(i);
        destinations.append({BridgeController::nameOf(chain), std::nullopt});
        // Compared by id and not by position, so the choice follows its chain when the list
        // changes order.
        if (c->destinationChain() && chain.id == c->destinationChain()->id)
            chosen = i;
    }
    m_destination->setChoices(destinations, chosen);

    QList<ui::Dropdown::Item> tokens;
    int selected = -1;
    for (int i = 0; i < c->tokens().size(); ++i) {
        const AssetsModel &token = c->tokens().at(i);
        tokens.append({token.ticker, token.icon.value_or(QString())});
        if (c->selectedToken() && c->selectedToken()->id == token.id)
            selected = i;
    }
    m_token->setChoices(tokens, selected);

    // The key joins everything the balance box depends on. With id "7", balance "2.5" and ticker
    // "ETH" it begins "7|2.5|ETH|" and ends with the not-read state. Without a token it is
    // "none|1|1" during a start-up with no failure and "none|0|0" after a failed one. Anything new
    // that the box shows must be added here too, or the old box stays when it changes.
    const std::optional<AssetsModel> &token = c->selectedToken();
    const QString balanceKey = token ? token->id + QLatin1Char('|') + token->balance + QLatin1Char('|') + token->ticker
                                           + QLatin1Char('|') + QString::number(c->isBalanceNotRead())
                                     : QStringLiteral("none|%1|%2").arg(c->isStarting()).arg(c->startFailure().isEmpty());
    // The null check covers the first draw, when there is no box yet.
    if (!m_balance || balanceKey != m_balanceKey) {
        // Deleting the widget also takes it out of the slot's layout, so the old and the new box
        // never stand side by side.
        delete m_balance;
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The amount's labels stand on their bottom edge: the ticker beside
        // them too, so both share one baseline.
        if (token && !token->balance.isEmpty()) {
            row->addWidget(ui::CUtil::amountValueText(box, token->balance), 0, Qt::AlignBottom);
        } else if (token) {
            // Neither stored nor read yet: never "0".
            row->addWidget(ui::unreadValue(c->isBalanceNotRead(), t.text(TextRole::bodySmall), box), 0, Qt::AlignBottom);
        } else if (c->isStarting() || !c->startFailure().isEmpty()) {
            // No token yet: the start-up reads the configuration, or could not.
            row->addWidget(ui::unreadValue(!c->isStarting(), t.text(TextRole::bodySmall), box), 0, Qt::AlignBottom);
        }
        // The ticker stands beside a real amount only; the texts for an unread value go without
        // it.
        if (token && !token->balance.isEmpty())
            row->addWidget(ui::textLabel(QLatin1Char(' ') + token->ticker, t.text(TextRole::bodySmall), box), 0,
                           Qt::AlignBottom);
        // Keeps the amount at the left. With no token, no start-up running and no failure, this
        // stretch is all the box holds.
        row->addStretch(1);
        box->setObjectName(QStringLiteral("tokenBalance"));
        m_balance = box;
        m_balanceSlot->addWidget(m_balance, 0, Qt::AlignVCenter); // level with the token dropdown
        m_balanceKey = balanceKey;
    }

    drawTexts();
    // Paste and clear share one place in the row: exactly one of them is shown, depending on
    // whether there is an address.
    m_paste->setVisible(!c->hasAddress());
    m_clear->setVisible(c->hasAddress());
    m_ownAddress->setChecked(c->isOwnAddress());
    m_error->setText(c->errorText());
    m_error->setVisible(!c->errorText().isEmpty());
    m_start->setEnabled(c->canStartTransfer());
    // While a start-up runs, the failure is held back, so the reason of an earlier attempt does
    // not stand beside the note of the new one.
    m_startNote->setTexts(c->startNote(), c->isStarting() ? QString() : c->startFailure());
    ui::showNote(m_held, c->heldNotice());
    drawHistory();
}

// The order of the checks decides what wins. Loading and starting come first and cover even rows
// that are already there. Next comes a start-up that did not get ready, then a failure or an empty
// list. A failed read with rows still in the history falls through to the list, so those rows stay
// visible.
void BridgeView::drawHistory()
{
    BridgeController *c = m_controller;
    // The model is brought up to date before a page is chosen, so the list page does not come up
    // with the rows of an older revision. Draws that leave the history's revision as it was skip
    // this work.
    if (c->historyRevision() != m_shownRevision)
        followHistory();
    // No list is shown as empty before it was read.
    if (c->isHistoryLoading() || c->isStarting())
        m_historyStack->setCurrentWidget(m_historyLoading);
    else if (!c->isReady())
        m_historyStack->setCurrentWidget(m_historyBeforeStart->parentWidget());
    else if (c->history().isEmpty() && !c->historyFailure().isEmpty()) {
        // Set at each draw, since a repeated read may fail for another reason.
        m_historyFailed->setTexts({}, c->historyFailure());
        m_historyStack->setCurrentWidget(m_historyFailed->parentWidget());
    } else if (c->history().isEmpty())
        m_historyStack->setCurrentWidget(m_emptyHistory);
    else
        m_historyStack->setCurrentWidget(m_historyList);
}

QList<BridgeTrxItemView *> BridgeView::historyItems() const
{
    return m_list->rowWidgetsOf<BridgeTrxItemView>();
}

// Applies the controller's recorded change when it is exactly one step ahead of what is shown, and
// otherwise replaces the whole list. The change describes only the latest step: with revision 4
// shown and 6 current, the rows added by revision 5 would be missing, so that case takes the
// reset.
void BridgeView::followHistory()
{
    BridgeController *c = m_controller;
    const QList<bridge_rows::HistoryRow> &rows = c->history();
    const bridge_rows::HistoryChange &change = c->historyChange();
    // Only what changed since the shown list, when it follows that one: no
    // pass over the rows here (the controller compared them on a worker).
    if (m_shownRevision + 1 == c->historyRevision() && change.kind == bridge_rows::HistoryChange::Kind::Follows) {
        // The order matters. With three rows shown, addedAbove 2 and addedBelow 1, the new list
        // has six: its rows 0 and 1 go in at the top, making five, then its row 5 goes in at the
        // end. The changed positions refer to the new list, so they fit the model only after both
        // inserts.
        m_model->insertNewRows(0, rows.mid(0, change.addedAbove));
        m_model->insertNewRows(m_model->rowCount(), rows.mid(rows.size() - change.addedBelow));
        // By position: the model now holds the new list's places (keys are
        // unique here, or the change would be a reset).
        for (qsizetype i : change.changed)
            (void)m_model->replaceRowAt(int(i), rows.at(i));
    } else {
        // One reset, sharing the controller's list; the rows it replaces go on a worker.
        async::releaseOffThread(m_model->resetRows(rows));
    }
    // Recorded after either path. Without it the next draw would take the same change as new and
    // insert its rows again.
    m_shownRevision = c->historyRevision();
}
