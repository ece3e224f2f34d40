/*
 * A confirmation starts at show(), which finds the primary overlay host, builds a DView and pushes
 * it as a blurred dialog layer. The view only lays out its texts and forwards button clicks to the
 * callbacks it was given. Since a click by itself closes nothing, a callback has to end the
 * dialog, for which hide() asks the same host to go back.
 */
#include "ui/dialogs/D.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/Log.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/TextLabel.h"

// The object holds no data, so its place in the construction order of globals does not matter.
D d;

namespace ui {

DView::DView(bool isWarning, const QString &title, const QString &message, bool showLeftBtn, const QString &leftText,
             const QString &rightText, std::function<void()> onLeftTap, std::function<void()> onRightTap, QWidget *parent)
    : DialogCard(parent)
{
    using brevane_theme::TextRole;
    const auto &t = brevane_theme::theme();
    setFixedWidth(Sizes::wPx(60));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Sizes::wPx(4), Sizes::hPx(3), Sizes::wPx(4), Sizes::hPx(2.5));
    column->setSpacing(Sizes::hPx(1.2));

    if (isWarning) {
        auto *icon = AssetsImagesGen::exclamationCircle.svg({.height = 48, .width = 48}, this);
        icon->setObjectName(QStringLiteral("warningIcon"));
        column->addWidget(icon, 0, Qt::AlignHCenter);
    }

    auto *titleLabel = textLabel(title, t.text(TextRole::titleLarge).withColor(Qt::white), this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);

    auto *messageLabel = textLabel(message, t.text(TextRole::bodyMedium).withColor(t.colorScheme.onSurface), this);
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setAlignment(Qt::AlignCenter);
    // The card's width is fixed, so a long message wraps and adds height.
    messageLabel->setWordWrap(true);
    column->addWidget(messageLabel);
    column->addSpacing(Sizes::hPx(1));

    auto *row = new QHBoxLayout();
    row->setSpacing(Sizes::wPx(2));
    // Without a left button m_left stays null, so users of leftButton() must check it, and the
    // right button fills the row. With both, the equal stretch factors give each half.
    if (showLeftBtn) {
        m_left = filledButton(leftText, t.colorScheme.onSurface, this);
        m_left->setObjectName(QStringLiteral("leftButton"));
        connect(m_left, &QPushButton::clicked, this, [onLeftTap] {
            // Calling an empty std::function throws, so a button without an action is simply
            // inert.
            if (onLeftTap)
                onLeftTap();
        });
        row->addWidget(m_left, 1);
    }
    m_right = filledButton(rightText, t.colorScheme.primary, this);
    m_right->setObjectName(QStringLiteral("rightButton"));
    connect(m_right, &QPushButton::clicked, this, [onRightTap] {
        if (onRightTap)
            onRightTap();
    });
    row->addWidget(m_right, 1);
    column->addLayout(row);
}

} // namespace ui

void D::show(const QString &message, const QString &title, const QString &leftText, std::function<void()> onRightTap,
             const QString &rightText, Options options)
{
    ui::OverlayHost *host = ui::OverlayHost::primary();
    // Without a window the request ends here with a log entry, and neither callback will run.
    if (!host) {
        Log::write(QStringLiteral("Dialog :: no window to show \"%1\" on").arg(title));
        return;
    }
    // Tested before the view is made, so a refused request leaves no widget behind. Its texts and
    // callbacks are dropped, not queued for later.
    if (host->isDialogOnTop())
        return;
    auto *view = new ui::DView(options.isWarning, title, message, options.showLeftBtn, leftText, rightText,
                               std::move(options.onLeftTap), std::move(onRightTap));
    ui::OverlayOptions overlay;
    overlay.kind = ui::OverlayKind::Dialog;
    overlay.blurBackground = true;
    // The entry for the new layer is not kept, so closing goes through hide() or the view's own
    // closeLayer().
    host->push(view, overlay);
}

void D::hide()
{
    if (ui::OverlayHost *host = ui::OverlayHost::primary())
        host->navigateBack();
}
