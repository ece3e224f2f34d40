/*
 * Lets the user mark one of the flow's wallets and confirm it as the one to use. The rows are
 * built once from the list the state holds when the dialog opens, and later updates only refresh
 * their marks. A tap reports the row's index to the controller, and "Select" confirms without
 * passing a wallet, so the choice lives in the controller's state and not in the buttons.
 */
#include "app/modules/node/keys/WalletChooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/NodeLogTag.h"
#include "app/modules/node/keys/NodeKeys.h"
#include "app/modules/node/signin/SignInParts.h"
#include "core/common/Async.h"
#include "core/utils/Web3Utils.h"
#include "ui/avatar/AvatarGenerator.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"

using web3_wallet_backend::Utils;

WalletChooser::WalletChooser(NodeController *controller, node_keys::Flow flow, QWidget *parent)
    : RewardCard(0.45, parent), m_controller(controller), m_flow(flow)
{
    const auto &t = brevane_theme::theme();
    QPointer<NodeController> node(controller);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(2), ui::Sizes::wPx(2), ui::Sizes::hPx(2));
    auto *title = new QLabel(QStringLiteral("Select Wallet"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFont(t.text(brevane_theme::TextRole::titleMedium).font());
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Select the wallet to use Brevane Swap"), this));
    // Without a controller the list is empty, and the dialog shows just its texts and buttons. The
    // copy keeps the rows steady while the loop runs.
    const QList<Wallet> rows = controller ? controller->keys()->state(flow).walletRows : QList<Wallet>();
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = new QPushButton(this);
        row->setObjectName(QStringLiteral("walletRow%1").arg(i));
        row->setCheckable(true);
        row->setMinimumHeight(ui::Sizes::hPx(6));
        row->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 1px solid transparent; border-radius: 8px; }"
                           "QPushButton:checked { border-color: %2; }")
                .arg(t.colorScheme.surface.name(), t.colorScheme.primary.name()));
        auto *line = new QHBoxLayout(row);
        // Created without a parent; adding it to the row's layout below makes the row its owner.
        auto *avatar = new ui::AvatarGenerator(rows.at(i).walletAddress, {t.colorScheme.primary, t.colorScheme.onPrimary});
        avatar->setRoundClip(true);
        avatar->setFixedSize(ui::Sizes::hPx(4), ui::Sizes::hPx(4));
        // Avatar and name let the mouse through, so that a tap anywhere on the row counts as a
        // click on its button.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(avatar);
        auto *name = new QLabel(rows.at(i).walletName + QStringLiteral(" (") + Utils::shortForm(rows.at(i).walletAddress)
                                    + QStringLiteral(")"),
                                row);
        name->setTextFormat(Qt::PlainText); // a wallet's name is the user's text
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(name, 1);
        // A checkable button flips its own mark before this runs; redraw later sets it to what the
        // controller holds. The index must mean the same wallet in the state's rows and in its
        // marks.
        connect(row, &QPushButton::clicked, this, [node, flow, i] {
            if (node)
                node->keys()->markWallet(flow, i);
        });
        layout->addWidget(row);
        m_rows.append(row);
    }
    auto *cancel = node_rewards::outlinedButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), this);
    // Cancel reports nothing to the controller: only "Select" confirms a marked wallet.
    connect(cancel, &QPushButton::clicked, this, [this] { closeLayer(); });
    m_select = node_rewards::actionButton(QStringLiteral("Select"), QStringLiteral("selectButton"), this);
    connect(m_select, &QPushButton::clicked, this, [node, flow] {
        if (node)
            async::startDetached(node->keys()->confirmWallet(flow), kNodeLogTag + QStringLiteral("select wallet"));
    });
    layout->addWidget(node_rewards::buttonRow(cancel, m_select, this));
    if (controller)
        connect(controller, &Controller::updated, this, &WalletChooser::redraw);
    redraw();
}

void WalletChooser::redraw()
{
    if (!m_controller)
        return;
    const QList<bool> &marks = m_controller->keys()->state(m_flow).walletSelection;
    // A row without an entry in the marks reads as false, so with 3 rows and 2 marks the third is
    // simply unchecked. setChecked does not emit clicked, so this does not call markWallet again.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setChecked(marks.value(i));
}
