#include "app/modules/nft_claim_report/NftClaimReportView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/base/ScreenParts.h"
#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/modules/nft_claim_report/NftClaimReportItemView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VerticalScroll.h"

using brevane_theme::TextRole;

namespace {
enum Page { Loading, Empty, Error, Lists };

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

// A scrolling column whose rows the view replaces on every redraw.
QScrollArea *rowColumn(QWidget *&content, QVBoxLayout *&layout, QWidget *parent)
{
    QScrollArea *scroll = ui::verticalScroll(parent);
    content = new QWidget();
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui::Sizes::hPx(0.5));
    layout->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void clearRows(QVBoxLayout *layout)
{
    while (layout->count() > 1) { // the last item is the stretch
        QLayoutItem *item = layout->takeAt(0);
        delete item->widget();
        delete item;
    }
}

QCoro::Task<void> claim(QPointer<NftClaimReportController> controller, QString key, QString year, QString month)
{
    if (controller)
        co_await controller->onClaimNFTReward(std::move(key), std::move(year), std::move(month));
}
} // namespace

NftClaimReportView::NftClaimReportView() : m_controller(findController<NftClaimReportController>())
{
    const auto &t = brevane_theme::theme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new ui::Header(this, {.onBack = [] { screen_parts::goBack(); }, .title = QStringLiteral("NFT Claim Report")}));

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(centred(new ui::Flickr(40), m_pages));
    auto *empty = new ui::NoData(QStringLiteral("No NFT Claim Found"), false, m_pages);
    empty->setObjectName(QStringLiteral("noClaimFound"));
    m_pages->addWidget(empty);
    m_error = ui::textLabel(QString(), t.text(TextRole::bodyLarge).withColor(t.colorScheme.error));
    m_error->setObjectName(QStringLiteral("loadError"));
    m_pages->addWidget(centred(m_error, m_pages));

    auto *lists = new QWidget(m_pages);
    auto *columns = new QHBoxLayout(lists);
    columns->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    columns->setSpacing(ui::Sizes::wPx(2));
    QScrollArea *years = rowColumn(m_years, m_yearsLayout, lists);
    years->setObjectName(QStringLiteral("yearList"));
    years->setFixedWidth(qRound(0.5 * ui::Sizes::recorded().width()));
    columns->addWidget(years);
    QScrollArea *months = rowColumn(m_months, m_monthsLayout, lists);
    months->setObjectName(QStringLiteral("monthList"));
    columns->addWidget(months, 1);
    m_pages->addWidget(lists);
    layout->addWidget(m_pages, 1);

    if (m_controller) {
        m_controller->setContext(this);
        connect(m_controller, &Controller::updated, this, &NftClaimReportView::redraw);
    }
    redraw();
}

QString NftClaimReportView::state() const
{
    static const QString names[] = {QStringLiteral("loading"), QStringLiteral("empty"), QStringLiteral("error"),
                                    QStringLiteral("lists")};
    return names[m_pages->currentIndex()];
}

void NftClaimReportView::redraw()
{
    const NftClaimReportController *c = m_controller;
    if (!c || c->isLoading()) {
        m_pages->setCurrentIndex(Loading);
        return;
    }
    if (!c->loadError().isEmpty()) {
        m_error->setText(c->loadError());
        m_pages->setCurrentIndex(Error);
        return;
    }
    if (c->totalList().isEmpty()) {
        m_pages->setCurrentIndex(Empty);
        return;
    }
    fillYears();
    fillMonths();
    m_pages->setCurrentIndex(Lists);
}

void NftClaimReportView::fillYears()
{
    const auto &t = brevane_theme::theme();
    clearRows(m_yearsLayout);
    int at = 0;
    for (const claim_report_rows::YearRows &y : m_controller->totalList()) {
        const bool selected = y.year == m_controller->selectedYear();
        auto *tap = new ui::TapArea();
        tap->setObjectName(QStringLiteral("yearCard_") + y.year);
        tap->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(tap);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(ui::textLabel(y.year, t.text(TextRole::titleSmall), tap), 1);
        // The selected year's arrow stands out; the others' fade into the card.
        const QColor arrow = selected ? t.colorScheme.onBackground : t.colorScheme.background;
        line->addWidget(AssetsImagesGen::arrowNext.svg({.colorFilter = arrow, .height = 16, .width = 16}, tap));
        tap->setOnTap([controller = m_controller, year = y.year] {
            if (controller)
                controller->selectYear(year);
        });
        m_yearsLayout->insertWidget(at++, new ui::MainCard(tap, {}, m_years));
    }
}

void NftClaimReportView::fillMonths()
{
    clearRows(m_monthsLayout);
    int at = 0;
    const QString year = m_controller->selectedYear();
    for (const claim_report_rows::MonthRow &row : m_controller->selectedYearList()) {
        auto onClaim = [controller = m_controller, key = row.key, year, month = row.month] {
            async::startDetached(claim(controller, key, year, month), QStringLiteral("NFT Reward Claim"));
        };
        m_monthsLayout->insertWidget(at++, new NftClaimReportItemView(row, std::move(onClaim), m_months));
    }
}
