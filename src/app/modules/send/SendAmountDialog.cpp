/*
 * Shows the amount being entered for a send and hands the key presses to the controller, which
 * owns the amount, the chosen asset and the verdict on whether it can be sent. Keypad, MAX and
 * menu call the controller, its updated signal runs redraw, and redraw copies the new state into
 * the widgets. Next reads that state, closes the dialog and starts the confirmation. The
 * controller is held through a guarded pointer, so the callbacks check it before they use it.
 */
#include "app/modules/send/SendAmountDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "app/modules/send/AssetsItem.h"
#include "app/modules/send/SendController.h"
#include "core/common/Async.h"
#include "core/decimal/Big.h"
#include "core/i18n/AppTranslation.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/utils/CUtilWidgets.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/NumericKeyboard.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
constexpr int kMinAmountPx = 12;

// Brings a balance into one form, so that redraw can compare texts: 1.5 and 1.50 both become
// 1.500000000000000000 and count as no change.
QString fixed18(const QString &amount)
{
    try {
        return Big(amount).toStringAsFixed(18);
    } catch (const std::exception &) {
        return Big::zero().toStringAsFixed(18);
    }
}

int windowShare(qreal share)
{
    // Rounded to whole pixels: a share of 0.54 of a width of 400 gives 216.
    return qRound(ui::Sizes::recorded().width() * share);
}
} // namespace

SendAmountDialog::SendAmountDialog(SendController *controller, QWidget *parent)
    : ui::DialogCard(parent), m_controller(controller)
{
    const auto &t = brevane_theme::theme();
    setObjectName(QStringLiteral("amountDialog"));
    setFixedWidth(windowShare(0.54));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(ui::Sizes::wPx(3), ui::Sizes::hPx(0.5), ui::Sizes::wPx(3), ui::Sizes::hPx(2));
    column->setSpacing(ui::Sizes::hPx(1.2));
    column->addWidget(
        new ui::Header(this, {.onBack = [this] { closeLayer(); }, .title = i18n::tr(QStringLiteral("amount"))}));

    // The asset picker: the ticker and a down arrow; opens the asset menu.
    m_picker = new QPushButton(this);
    m_picker->setObjectName(QStringLiteral("assetPicker"));
    m_picker->setCursor(Qt::PointingHandCursor);
    m_picker->setFixedWidth(windowShare(0.3));
    m_picker->setFont(t.text(TextRole::titleSmall).font());
    m_picker->setIcon(QIcon(AssetsImagesGen::arrowDown.pixmap(QSize(16, 16), t.colorScheme.onBackground)));
    m_picker->setLayoutDirection(Qt::RightToLeft); // the arrow after the ticker
    m_picker->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 8px 12px; }")
            .arg(t.colorScheme.background.name(), t.colorScheme.onBackground.name(), t.colorScheme.outline.name()));
    connect(m_picker, &QPushButton::clicked, this, &SendAmountDialog::openAssetMenu);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);

    const auto amountStyle = t.text(TextRole::displaySmall);
    m_amountPx = amountStyle.pixelSize;
    m_amount = ui::textLabel(QString(), amountStyle, this);
    m_amount->setObjectName(QStringLiteral("amountText"));
    m_amount->setAlignment(Qt::AlignCenter);
    // Ignored lets the layout set the width whatever the text's length. With its size hint in
    // force a long amount would ask for more room, and fitAmount needs a width that does not
    // follow the text.
    m_amount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_amount);

    m_balanceRow = new QWidget(this);
    auto *balanceRow = new QHBoxLayout(m_balanceRow);
    balanceRow->setContentsMargins(0, 0, 0, 0);
    balanceRow->setSpacing(ui::Sizes::wPx(1));
    balanceRow->addStretch(1);
    balanceRow->addWidget(ui::textLabel(i18n::tr(QStringLiteral("balance")) + QStringLiteral(": "),
                                        t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), m_balanceRow));
    m_max = new QPushButton(QStringLiteral("MAX"), m_balanceRow);
    m_max->setObjectName(QStringLiteral("maxButton"));
    m_max->setCursor(Qt::PointingHandCursor);
    m_max->setFont(t.text(TextRole::labelSmall).font());
    m_max->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                        " border-radius: 4px; padding: 2px 6px; }")
                             .arg(t.colorScheme.primary.name()));
    // onMax is a coroutine and runs detached; its amount comes back through the updated signal
    // like a typed one.
    connect(m_max, &QPushButton::clicked, this, [this] {
        if (m_controller)
            async::startDetached(m_controller->onMax(), QStringLiteral("Send Max"));
    });
    balanceRow->addWidget(m_max);
    balanceRow->addStretch(1);
    column->addWidget(m_balanceRow);

    ui::NumericKeyboard::Callbacks keys;
    keys.backspaceIcon = AssetsImagesGen::backspace.svg(
        {.colorFilter = t.colorScheme.onBackground, .height = 24, .width = 24});
    keys.onDigit = [this](const QString &digit) {
        if (m_controller)
            m_controller->onKeyTap(digit);
    };
    keys.onDot = [this] {
        if (m_controller)
            m_controller->leftButtonFunc();
    };
    keys.onBackspace = [this] {
        if (m_controller)
            m_controller->rightButtonFunc();
    };
    m_keyboard = new ui::NumericKeyboard(keys, this);
    m_keyboard->setObjectName(QStringLiteral("amountKeyboard"));
    column->addWidget(m_keyboard);

    m_next = ui::filledButton(i18n::tr(QStringLiteral("next")), t.colorScheme.primary, this);
    m_next->setObjectName(QStringLiteral("amountNextButton"));
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (!m_controller || !m_controller->sbe() || !m_controller->selectedAsset())
            return;
        // What the confirmation needs is copied out before the dialog closes. The controller goes
        // into a local pointer for the same reason: m_controller is a member of the dialog and
        // cannot be read after closeLayer.
        SendController *controller = m_controller;
        const AssetsModel asset = *controller->selectedAsset();
        const QString amount = controller->tv();
        const bool sbe = controller->sbe();
        closeLayer(); // deletes this dialog: nothing of it is used below
        async::startDetached(
            controller->confirmationBS(asset, amount, sbe, controller->wallet().walletAddress, controller->recipient()),
            QStringLiteral("Send Confirmation"));
    });
    column->addWidget(m_next);

    // The signal brings later changes only, so redraw is also called once by hand to fill the
    // widgets from the present state.
    connect(controller, &SendController::updated, this, &SendAmountDialog::redraw);
    redraw();
}

void SendAmountDialog::redraw()
{
    if (!m_controller)
        return;
    const std::optional<AssetsModel> &asset = m_controller->selectedAsset();
    m_picker->setText(asset ? asset->ticker : QString());
    // The font is fitted again only for a new text, since updates about the recipient or the
    // balance run redraw too.
    if (m_amount->text() != m_controller->tv()) {
        m_amount->setText(m_controller->tv());
        fitAmount();
    }
    const QString balance = fixed18(m_controller->balanceText());
    // The balance view is replaced, not changed, so this is done only for a different text.
    // m_balanceShown starts empty, which makes the first redraw insert a view.
    if (balance != m_balanceShown) {
        m_balanceShown = balance;
        auto *row = static_cast<QHBoxLayout *>(m_balanceRow->layout());
        ui::AmountView *view = ui::CUtil::amountValueText(m_balanceRow, balance);
        view->setObjectName(QStringLiteral("balanceText"));
        view->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        if (m_balance) {
            delete row->replaceWidget(m_balance, view); // the layout's item for the old view is ours
            delete m_balance;
        } else {
            // Index 2 follows the stretch at 0 and the label at 1, which puts the balance in front
            // of MAX.
            row->insertWidget(2, view);
        }
        m_balance = view;
    }
    m_next->setEnabled(m_controller->sbe());
}

void SendAmountDialog::openAssetMenu()
{
    if (!m_controller)
        return;
    const auto &t = brevane_theme::theme();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("assetMenu"));
    // The menu deletes itself after closing. m_menu is a QPointer and turns null then, so
    // assetMenu does not return a dead menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMaximumWidth(windowShare(0.5));
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; border: 1px solid %2; }")
                            .arg(t.colorScheme.surface.name(), t.colorScheme.outline.name()));
    const std::optional<AssetsModel> &selected = m_controller->selectedAsset();
    for (const AssetsModel &asset : m_controller->assets()) {
        auto *item = new AssetsItem(asset, selected && selected->name == asset.name, menu);
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(item);
        menu->addAction(action);
        // The asset is captured by value because the controller's list can be filled anew while
        // the menu is open. The row's own widget takes the click, so the menu is closed by hand;
        // close only schedules the deletion, and the lambda can go on after it.
        connect(item, &QAbstractButton::clicked, menu, [this, menu, asset] {
            menu->close();
            if (m_controller)
                m_controller->chooseAsset(asset);
        });
    }
    m_menu = menu;
    // popup returns at once, unlike exec, so m_menu has to be set before it and the choice arrives
    // through the connections above.
    menu->popup(m_picker->mapToGlobal(QPoint(70, 60)));
}

void SendAmountDialog::resizeEvent(QResizeEvent *event)
{
    // The base class handles the new size first; then the amount is fitted to the label's width.
    ui::DialogCard::resizeEvent(event);
    fitAmount();
}

void SendAmountDialog::fitAmount()
{
    // Fitting starts from the theme's size, not from the present one, so an amount shortened with
    // backspace can grow again.
    ui::shrinkToFit(m_amount, m_amountPx, kMinAmountPx, m_amount->width());
}
