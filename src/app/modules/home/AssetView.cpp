#include "app/modules/home/AssetView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/modules/home/AssetItem.h"
#include "app/modules/home/HomeController.h"
#include "app/modules/home/HomeParts.h"
#include "core/i18n/AppTranslation.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/TextLabel.h"

namespace {
using brevane_theme::TextRole;

QWidget *importLine(HomeController *controller, QWidget *parent)
{
    const auto &t = brevane_theme::theme();
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, ui::Sizes::hPx(1.5), 0, ui::Sizes::hPx(1.5));
    row->setSpacing(ui::Sizes::wPx(0.6));
    row->addStretch(1);
    row->addWidget(ui::textLabel(i18n::tr(QStringLiteral("not_see_token")),
                                 t.text(TextRole::bodySmall).withColor(t.colorScheme.onSurface), line));
    QPushButton *link = ui::linkButton(i18n::tr(QStringLiteral("import_token")), t.text(TextRole::labelLarge).font(),
                                       QMargins(4, 2, 4, 2), line);
    link->setObjectName(QStringLiteral("importToken"));
    QObject::connect(link, &QPushButton::clicked, controller, [controller] { controller->openImportToken(); });
    row->addWidget(link);
    row->addStretch(1);
    return line;
}
} // namespace

AssetView::AssetView(HomeController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("assetPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, ui::Sizes::hPx(1));
    column->setSpacing(0);
    column->addWidget(home_parts::paneTitle(QStringLiteral("Assets"), this));
    QScrollArea *scroll = home_parts::listScroll(QStringLiteral("assetList"), m_list, this);
    m_content = scroll->widget();
    column->addWidget(scroll, 1);
    refresh();
}

void AssetView::refresh()
{
    const std::optional<Chain> &chain = m_controller->selectedChain();
    QList<home_rows::AssetRow> rows;
    for (const AssetsModel &asset : m_controller->assets())
        rows.append(home_rows::assetRow(asset, m_controller->selectedBalanceOf(asset)));
    const bool showsImport = chain && chain->chainTicker == QLatin1String("BRV");
    if (m_built && rows == m_rows && showsImport == m_showsImport)
        return;
    m_built = true;
    m_rows = rows;
    m_showsImport = showsImport;

    // Later: the tap that led here may still be running in a row.
    for (QWidget *old : std::as_const(m_items)) {
        m_list->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_items.clear();
    if (m_importLine) {
        m_list->removeWidget(m_importLine);
        m_importLine->hide();
        m_importLine->deleteLater();
        m_importLine = nullptr;
    }
    const QList<AssetsModel> assets = m_controller->assets();
    for (int i = 0; i < rows.size(); ++i) {
        const AssetsModel asset = assets[i];
        auto *item = new AssetItem(rows[i], [controller = m_controller, asset] { controller->onSelectAsset(asset); },
                                   m_content);
        m_list->insertWidget(i, item);
        m_items.append(item);
    }
    if (showsImport) {
        m_importLine = importLine(m_controller, m_content);
        m_list->insertWidget(rows.size(), m_importLine);
    }
}
