/*
 * Builds the node screen once and from then on only switches what is visible in it. The
 * constructor lays out the header, a card for reading problems and a body whose pages are a
 * loading page and three panes, with a sign-in overlay in the same grid cell. Clicks go to
 * NodeController, and its updated signal leads to redraw(), which reads the whole state again and
 * sets pages, visibility and texts from it. No sign-in or wallet state is kept here, so a new
 * element needs its widget made in a builder and its rule put in redraw(). The builders must have
 * run before redraw(), which uses their widgets without testing them.
 */
#include "app/modules/node/NodeView.h"

#include <QGraphicsBlurEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/base/CustomController.h"
#include "app/base/ScreenParts.h"
#include "app/modules/node/NodeController.h"
#include "app/modules/node/rewards/ClaimRewardView.h"
#include "app/modules/node/wallets/NodeListView.h"
#include "app/modules/node/wallets/NodePaneParts.h"
#include "app/modules/node/wallets/NodeWalletView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/settings/InstallSettings.h"
#include "store/node/NodeApi.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/ReadNote.h"
#include "ui/widgets/ShimmerText.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {

// Indexes of m_body's pages: they must match the order in which the constructor adds them, the
// loading page first.
enum BodyPage { Loading, Panes };
// Indexes of the pages in m_middle and m_right, in the order waitingOr() adds them.
enum PanePage { Waiting, Shown };

ui::IconButton *headerIcon(const SvgGenImage &icon, const QString &name, QWidget *parent)
{
    auto *button = new ui::IconButton(icon.resource(), 22, brevane_theme::theme().colorScheme.onBackground, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The address is looked up at the click and not when the button is built, so the settings' value
// at that moment is the one opened.
void openSetting(const char *key)
{
    CustomController::openLinks(InstallSettings::instance().value(QString::fromLatin1(key)));
}

// Lies over the panes while signed out: takes every click they would get.
class ConnectOverlay : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // A plain QWidget ignores mouse events, which then pass to its parent; accepting them ends
    // them here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// Pairs a pane with a loading badge. The badge is added first and so is the page shown until
// redraw() finds a selected node wallet.
QStackedWidget *waitingOr(QWidget *shown, QWidget *parent)
{
    auto *stack = new QStackedWidget(parent);
    QSizePolicy keep = stack->sizePolicy();
    keep.setRetainSizeWhenHidden(true); // hidden while signed out, the panes keep their thirds
    stack->setSizePolicy(keep);
    stack->addWidget(node_panes::loadingBadge(stack));
    stack->addWidget(shown);
    return stack;
}

} // namespace

NodeView::NodeView() : m_controller(findController<NodeController>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *leading = makeLeading();
    // As wide as its three icons, signed out too: the back arrow stands where
    // every screen has it and the title follows the icons.
    leading->setFixedWidth(leading->sizeHint().width());
    layout->addWidget(new ui::Header(this, {.action = makeActions(),
                                            .leadingWidget = leading,
                                            .leadingWidth = leading->width(),
                                            .title = QStringLiteral("BRVNode")}));

    layout->addWidget(makeReadProblem());
    auto *bodyHost = new QWidget(this);
    auto *stack = new QGridLayout(bodyHost);
    stack->setContentsMargins(0, 0, 0, 0);
    // Must exist before makeLoadingPage(), which takes it as its page's parent.
    m_body = new QStackedWidget(bodyHost);
    m_body->addWidget(makeLoadingPage());
    m_panes = new QWidget(m_body);
    auto *row = new QHBoxLayout(m_panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new node_panes::NodeListView(m_controller, m_panes);
    m_wallet = new node_panes::NodeWalletView(m_controller, m_panes);
    m_middle = waitingOr(m_wallet, m_panes);
    m_right = waitingOr(new ClaimRewardView(m_controller, m_panes), m_panes);
    // Equal stretch factors share the width out in thirds.
    row->addWidget(m_list, 1);
    row->addWidget(m_middle, 1);
    row->addWidget(m_right, 1);
    m_body->addWidget(m_panes);
    stack->addWidget(m_body, 0, 0);
    m_overlay = makeOverlay();
    m_overlay->setParent(bodyHost);
    // Placed in the same cell as m_body. Being the later sibling it is stacked above it, which is
    // how it covers the panes and gets their clicks.
    stack->addWidget(m_overlay, 0, 0);
    layout->addWidget(bodyHost, 1);

    if (m_controller) {
        // Makes this widget the controller's m_context, the one its dialogs look for an overlay
        // host from and its toasts are shown on.
        m_controller->setContext(this);
        connect(m_controller, &Controller::updated, this, &NodeView::redraw);
    }
    // The controller may have changed before the connection was made, and its next signal may be
    // long in coming, so the present state is drawn at once.
    redraw();
}

QWidget *NodeView::makeLeading()
{
    auto *leading = new QWidget();
    auto *row = new QHBoxLayout(leading);
    auto *back = headerIcon(AssetsImagesGen::arrowLeftTilt, QStringLiteral("backButton"), leading);
    // The back arrow centred where the header's own one is; the title as far
    // after the last icon as it stands after that arrow.
    const int inset = (ui::Header::kDefaultLeadingWidth - back->sizeHint().width()) / 2;
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(0);
    connect(back, &QAbstractButton::clicked, this, [] { screen_parts::goBack(); });
    row->addWidget(back);
    m_help = headerIcon(AssetsImagesGen::helpCircle, QStringLiteral("helpButton"), leading);
    connect(m_help, &QAbstractButton::clicked, this, [] { openSetting("nodeHelpUrl"); });
    row->addWidget(m_help);
    m_openInNew = headerIcon(AssetsImagesGen::openInNew, QStringLiteral("openInNewButton"), leading);
    connect(m_openInNew, &QAbstractButton::clicked, this, [] { openSetting("nodeWebsiteUrl"); });
    row->addWidget(m_openInNew);
    row->addStretch(1);
    return leading;
}

// The widgets have no parent here; the constructor hands the list to ui::Header in this order. The
// first three are forms of the same refer code entry, and redraw() shows at most one of them.
QList<QWidget *> NodeView::makeActions()
{
    const auto &t = brevane_theme::theme();
    QList<QWidget *> actions;
    m_referPlaceholder = new ui::ShimmerText(QStringLiteral("Activate Your Refer Code"), t.text(TextRole::labelLarge));
    m_referPlaceholder->setObjectName(QStringLiteral("referPlaceholder"));
    actions.append(m_referPlaceholder);

    m_referRow = new QWidget();
    m_referRow->setObjectName(QStringLiteral("referRow"));
    auto *refer = new QHBoxLayout(m_referRow);
    refer->setContentsMargins(0, 0, 0, 0);
    refer->setSpacing(ui::Sizes::wPx(1));
    refer->addWidget(ui::textLabel(QStringLiteral("Refer Code: "),
                                   t.text(TextRole::labelLarge).withColor(t.colorScheme.onSurface), m_referRow));
    m_referCode = ui::textLabel(QString(), t.text(TextRole::labelLarge), m_referRow);
    m_referCode->setObjectName(QStringLiteral("referCode"));
    refer->addWidget(m_referCode);
    m_copyRefer = headerIcon(AssetsImagesGen::copy, QStringLiteral("copyReferCode"), m_referRow);
    connect(m_copyRefer, &QAbstractButton::clicked, this, [this] {
        // The controller can be null when none was found, so each handler that uses it tests it
        // first. The NodeEntry run here is the one redraw() draws this button from.
        if (m_controller)
            m_controller->runEntry(NodeEntry::CopyReferCode);
    });
    refer->addWidget(m_copyRefer);
    m_inviteLink = headerIcon(AssetsImagesGen::inviteLink, QStringLiteral("copyInviteLink"), m_referRow);
    connect(m_inviteLink, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->runEntry(NodeEntry::CopyInviteLink);
    });
    refer->addWidget(m_inviteLink);
    actions.append(m_referRow);

    m_activateLink = ui::linkButton(QStringLiteral("Activate Your Refer Code"), t.text(TextRole::labelLarge).font(),
                                    QMargins(4, 2, 4, 2), nullptr);
    m_activateLink->setObjectName(QStringLiteral("activateReferCode"));
    connect(m_activateLink, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->runEntry(NodeEntry::ActivateReferCode);
    });
    actions.append(m_activateLink);

    m_add = headerIcon(AssetsImagesGen::add, QStringLiteral("addNodeWallet"), nullptr);
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->onAddWallet();
    });
    actions.append(m_add);
    m_power = headerIcon(AssetsImagesGen::power, QStringLiteral("signOutButton"), nullptr);
    connect(m_power, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->deleteAccountDialog();
    });
    actions.append(m_power);
    return actions;
}

QWidget *NodeView::makeOverlay()
{
    const auto &t = brevane_theme::theme();
    auto *overlay = new ConnectOverlay();
    overlay->setObjectName(QStringLiteral("connectOverlay"));
    auto *column = new QVBoxLayout(overlay);
    column->addStretch(1);
    m_connect = new QPushButton(QStringLiteral("Connect Node"), overlay);
    m_connect->setObjectName(QStringLiteral("connectNodeButton"));
    m_connect->setCursor(Qt::PointingHandCursor);
    m_connect->setFont(t.text(TextRole::titleSmall).font());
    m_connect->setFixedSize(qRound(ui::Sizes::recorded().width() * 0.5), ui::Sizes::hPx(5.4));
    // The colour fills both the text and the border through %1. The hover fill is the same colour
    // at alpha 0x24, 36 of 255 or about 14 percent; HexArgb is needed because a plain name() drops
    // the alpha.
    m_connect->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 2px solid %1;"
                       " border-radius: 4px; }"
                       "QPushButton:hover { background: %2; }")
            .arg(t.colorScheme.primary.name(),
                 QColor(t.colorScheme.primary.red(), t.colorScheme.primary.green(), t.colorScheme.primary.blue(), 0x24)
                     .name(QColor::HexArgb)));
    connect(m_connect, &QPushButton::clicked, this, [this] {
        // Starts with an empty address, so the Send OTP form opens with nothing filled in.
        if (m_controller)
            m_controller->onRegistration(QString());
    });
    // Why the screen is signed out when the service ended the sign-in: a
    // line under the button, which stays in the centre (as much room above
    // it as the line takes below, shown or not).
    m_signInEnded = ui::textLabel(node_api::kSignInEnded, t.text(TextRole::bodyMedium), overlay);
    m_signInEnded->setObjectName(QStringLiteral("signInEnded"));
    m_signInEnded->setAlignment(Qt::AlignCenter);
    QSizePolicy keep = m_signInEnded->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_signInEnded->setSizePolicy(keep);
    const int gap = ui::Sizes::hPx(1.5);
    column->addSpacing(gap + m_signInEnded->sizeHint().height());
    column->addWidget(m_connect, 0, Qt::AlignHCenter);
    column->addSpacing(gap);
    column->addWidget(m_signInEnded, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return overlay;
}

QWidget *NodeView::makeLoadingPage()
{
    auto *page = new QWidget(m_body);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(node_panes::loadingBadge(page));
    const auto &t = brevane_theme::theme();
    // Empty until redraw() puts the controller's opening note here; the same note goes to the
    // problem card when something is read again after the opening.
    m_openingNote = ui::textLabel(QString(), t.text(TextRole::bodyMedium).withColor(t.colorScheme.onSurface), page);
    m_openingNote->setObjectName(QStringLiteral("openingNote"));
    m_openingNote->setAlignment(Qt::AlignCenter);
    column->addSpacing(ui::Sizes::hPx(1));
    column->addWidget(m_openingNote);
    column->addStretch(1);
    return page;
}

QWidget *NodeView::makeReadProblem()
{
    const auto &t = brevane_theme::theme();
    auto *row = new QWidget();
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(ui::Sizes::wPx(1.5));
    line->addWidget(new ui::IconButton(AssetsImagesGen::exclamationTriangle.resource(), 20, ui::kWarningColor, row));
    m_readProblemText = ui::textLabel(QString(), t.text(TextRole::bodySmall), row);
    m_readProblemText->setObjectName(QStringLiteral("readProblemText"));
    m_readProblemText->setWordWrap(true);
    line->addWidget(m_readProblemText, 1);
    m_readAgain = ui::linkButton(ui::ReadNote::kReadAgain, t.text(TextRole::labelLarge).font(), QMargins(4, 2, 4, 2), row);
    m_readAgain->setObjectName(QStringLiteral("readAgainButton"));
    connect(m_readAgain, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->readAgain();
    });
    line->addWidget(m_readAgain);
    m_readProblem = new ui::MainCard(
        row, {.color = ui::kWarningColor, .margin = QMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(0.5), ui::Sizes::wPx(2), 0)});
    m_readProblem->setObjectName(QStringLiteral("readProblem"));
    // Hidden from the start, since redraw() returns early without a controller and would leave an
    // empty warning card on the screen.
    m_readProblem->hide();
    return m_readProblem;
}

// Names the screen's state in the same order of precedence as redraw(): loading wins over signed
// in or out. A missing controller counts as loading, which agrees with m_body still being on its
// first page.
QString NodeView::state() const
{
    if (!m_controller || m_controller->isLoading())
        return QStringLiteral("loading");
    return m_controller->isSignedIn() ? QStringLiteral("signedIn") : QStringLiteral("signedOut");
}

bool NodeView::panesWaiting() const
{
    // Goes by the chosen page and not by visibility, so it is true as well when redraw() has
    // hidden both stacks while they stand on the badge.
    return m_middle->currentIndex() == Waiting && m_right->currentIndex() == Waiting;
}

// Runs on every update of the controller, so each step must bear being repeated with nothing
// changed.
void NodeView::redraw()
{
    if (!m_controller)
        return;
    const NodeController &c = *m_controller;
    const bool loading = c.isLoading();
    const bool signedIn = c.isSignedIn();
    // While loading, the screen counts as neither signed in nor signed out, so the overlay does
    // not flash up before the sign-in is known.
    const bool signedOut = !loading && !signedIn;
    m_body->setCurrentIndex(loading ? Loading : Panes);

    // Signed out, the panes lie blurred and out of reach under the overlay.
    m_overlay->setVisible(signedOut);
    // The overlay takes only the mouse; disabling the panes keeps the keyboard from reaching their
    // controls as well.
    m_panes->setEnabled(!signedOut);
    // Tested first so that repeated redraws keep one effect instead of building a new one each
    // time.
    if (signedOut && !m_panes->graphicsEffect()) {
        auto *blur = new QGraphicsBlurEffect(m_panes);
        blur->setBlurRadius(16); // a Gaussian of sigma 8
        m_panes->setGraphicsEffect(blur);
    } else if (!signedOut && m_panes->graphicsEffect()) {
        // Setting null makes Qt delete the installed effect, so it must not be deleted here again.
        m_panes->setGraphicsEffect(nullptr);
    }

    m_signInEnded->setVisible(signedOut && c.signInEnded());

    // What the opening reads, and what did not come with a way to read it again.
    m_openingNote->setText(c.openingNote());
    const QString problem = c.openingProblem();
    // After the opening, a note that is not empty means a read is running again. The card then
    // stays up with the note in place of the problem, even if the problem is already cleared, and
    // its button goes, so a second read cannot be started from it.
    const bool readingAgain = !loading && !c.openingNote().isEmpty();
    m_readProblem->setVisible(!loading && (!problem.isEmpty() || readingAgain));
    m_readProblemText->setText(readingAgain ? c.openingNote() : problem);
    m_readAgain->setVisible(!readingAgain);
    // Only half of the test below: a list not read yet may still be on its way, and the badges may
    // turn for it. They are hidden once couldNotRead() says that the read failed.
    const bool listUnread = signedIn && !c.walletsRead();

    m_list->refresh();
    m_wallet->refresh();
    const bool selected = c.selectedNodeWallet() != nullptr;
    // Both stacks follow the selection together: with no node wallet selected, neither pane has
    // anything to show.
    m_middle->setCurrentIndex(selected ? Shown : Waiting);
    m_right->setCurrentIndex(selected ? Shown : Waiting);
    // Signed out nothing loads, and a list that could not be read is not
    // being read: no waiting badge turns then.
    const bool waitsInVain = signedOut || (listUnread && c.couldNotRead(NodeController::OpeningRead::Wallets));
    m_middle->setVisible(!waitsInVain);
    m_right->setVisible(!waitsInVain);

    m_openInNew->setVisible(signedIn);
    m_add->setVisible(signedIn);
    m_power->setVisible(signedIn);
    const bool hasWallets = !c.nodeWallets().isEmpty();
    // The three conditions exclude each other. No wallets and a code loading gives the
    // placeholder; with wallets and nothing loading, showActivateReferCode() chooses between the
    // link and the code's row. In the other cases, such as wallets present while the code loads,
    // none of them is shown.
    m_referPlaceholder->setVisible(!hasWallets && c.referCodeLoading());
    m_referRow->setVisible(hasWallets && !c.showActivateReferCode() && !c.referCodeLoading());
    m_activateLink->setVisible(hasWallets && c.showActivateReferCode() && !c.referCodeLoading());
    m_referCode->setText(c.ownReferCode());
    // These come after the visibility rules and take the same NodeEntry values as the click
    // handlers, so a button is drawn for the very action it runs.
    node_panes::drawEntry(m_copyRefer, c, NodeEntry::CopyReferCode);
    node_panes::drawEntry(m_inviteLink, c, NodeEntry::CopyInviteLink);
    node_panes::drawEntry(m_activateLink, c, NodeEntry::ActivateReferCode);
}
