#include "app/modules/node/NodeView.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/base/ScreenParts.h"
#include "app/modules/node/NodeController.h"
#include "app/routing/ControllerRegistry.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/FilledButton.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/TextLabel.h"

using brevane_theme::TextRole;

namespace {
enum Page { Loading, SignedOut, SignedIn };

QWidget *centred(QWidget *child, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    child->setParent(page);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}
} // namespace

NodeView::NodeView() : m_controller(findController<NodeController>())
{
    const auto &t = brevane_theme::theme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::Header(this, {.onBack = [] { screen_parts::goBack(); }, .title = QStringLiteral("Node")}));

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(centred(new ui::Flickr(40), m_pages));

    auto *connectBox = new QWidget();
    auto *connectLayout = new QVBoxLayout(connectBox);
    connectLayout->setSpacing(ui::Sizes::hPx(2));
    auto *text = ui::textLabel(QStringLiteral("Connect to the node service to see your node wallets"),
                               t.text(TextRole::bodyLarge), connectBox);
    text->setAlignment(Qt::AlignCenter);
    connectLayout->addWidget(text);
    m_connect = ui::filledButton(QStringLiteral("Connect Node"), t.colorScheme.primary, connectBox);
    m_connect->setObjectName(QStringLiteral("connectNodeButton"));
    m_connect->setFixedWidth(ui::Sizes::wPx(40));
    connect(m_connect, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->onRegistration(QString());
    });
    connectLayout->addWidget(m_connect, 0, Qt::AlignHCenter);
    m_pages->addWidget(centred(connectBox, m_pages));

    auto *signedIn = ui::textLabel(QStringLiteral("Connected"), t.text(TextRole::titleMedium));
    signedIn->setObjectName(QStringLiteral("signedInText"));
    m_pages->addWidget(centred(signedIn, m_pages));
    layout->addWidget(m_pages, 1);

    if (m_controller) {
        m_controller->setContext(this);
        connect(m_controller, &Controller::updated, this, &NodeView::redraw);
    }
    redraw();
}

QString NodeView::state() const
{
    static const QString names[] = {QStringLiteral("loading"), QStringLiteral("signedOut"), QStringLiteral("signedIn")};
    return names[m_pages->currentIndex()];
}

void NodeView::redraw()
{
    if (!m_controller)
        return;
    if (m_controller->isLoading())
        m_pages->setCurrentIndex(Loading);
    else
        m_pages->setCurrentIndex(m_controller->isSignedIn() ? SignedIn : SignedOut);
}
