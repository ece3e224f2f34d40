/*
 * Shows the claim report as one of four stacked pages and keeps it in step with its controller.
 * The constructor builds the pages once, listens to the controller's updated signal and draws for
 * the first time; from then on redraw picks the page and feeds the two list models. The row
 * builders make their widgets from what the models hold. Taps go the other way: a year card calls
 * selectYear and a month's button starts the claim coroutine, and neither changes the lists
 * itself.
 */
#include "app/modules/nft_claim_report/NftClaimReportView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/base/ScreenParts.h"
#include "app/flows/HeldCancelButton.h"
#include "app/modules/nft_claim_report/NftClaimReportController.h"
#include "app/modules/nft_claim_report/NftClaimReportItemView.h"
#include "app/routing/ControllerRegistry.h"
#include "core/common/Async.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/MainCard.h"
#include "ui/widgets/NoData.h"
#include "ui/widgets/TapArea.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/VisibleRowsView.h"

using brevane_theme::TextRole;

namespace {
// The values are indexes into m_pages, so the constructor must add the pages in this order, and
// the names in state() follow it too.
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

// A list of rows of one height, each followed by a small gap.
ui::VisibleRowsView *rowList(const QString &name, QAbstractItemModel *model, ui::VisibleRowsView::MakeRow make,
                             QWidget *parent)
{
    auto *list = new ui::VisibleRowsView(parent);
    list->setObjectName(name);
    list->setModel(model);
    // The gap is the bottom margin of a box around the content, so the list's row widget is the
    // box and not the card. That is why yearCard, monthRow and redraw look for the content with
    // findChild.
    list->setRows(
        [make = std::move(make)](int row) {
            auto *box = new QWidget;
            auto *gap = new QVBoxLayout(box);
            gap->setContentsMargins(0, 0, 0, ui::Sizes::hPx(0.5));
            QWidget *content = make(row);
            content->setParent(box);
            gap->addWidget(content);
            return box;
        },
        [](int) { return 0; });
    return list;
}

// The parameters are taken by value so that they live in the coroutine's frame: the row that was
// clicked may be remade while the claim runs. The weak pointer is checked before the call, and a
// controller already gone means no claim.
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
    auto *page = new QVBoxLayout(lists);
    page->setContentsMargins(ui::Sizes::wPx(2), ui::Sizes::hPx(1), ui::Sizes::wPx(2), ui::Sizes::hPx(1));
    m_held = ui::noteLabel(t.text(TextRole::bodySmall).withColor(AppColors::appGolden), QStringLiteral("claimHeldNotice"),
                           lists);
    page->addWidget(m_held);
    page->addWidget(flows::heldCancelButton(m_controller->heldForm(), QStringLiteral("claimHeldCancel"), lists), 0,
                    Qt::AlignLeft);
    auto *columns = new QHBoxLayout();
    page->addLayout(columns, 1);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(ui::Sizes::wPx(2));
    // The year is a card's identity and the selected flag part of its value. Going from 2023 to
    // 2024 keeps both keys and changes two values, so those two cards are remade.
    m_years = new YearModel([](const YearCard &card) { return card.year; }, this);
    m_yearList = rowList(
        QStringLiteral("yearList"), m_years, [this](int row) { return yearCardAt(row); }, lists);
    m_yearList->setFixedWidth(qRound(0.5 * ui::Sizes::recorded().width()));
    columns->addWidget(m_yearList);
    // The key holds the year as well, so March 2023 and March 2024 are different rows when the
    // selection changes. A claimed month keeps its key and differs in btnStatus.
    m_months = new MonthModel([](const claim_report_rows::MonthRow &row) { return row.key; }, this);
    m_monthList = rowList(
        QStringLiteral("monthList"), m_months, [this](int row) { return monthRowAt(row); }, lists);
    columns->addWidget(m_monthList, 1);
    m_pages->addWidget(lists);
    layout->addWidget(m_pages, 1);

    if (m_controller) {
        m_controller->setContext(this);
        connect(m_controller, &Controller::updated, this, &NftClaimReportView::redraw);
    }
    // The signal only tells of later changes; a controller that has loaded already is drawn by
    // this call.
    redraw();
}

QString NftClaimReportView::state() const
{
    // In the order of Page, as the current index picks the name.
    static const QString names[] = {QStringLiteral("loading"), QStringLiteral("empty"), QStringLiteral("error"),
                                    QStringLiteral("lists")};
    return names[m_pages->currentIndex()];
}

QWidget *NftClaimReportView::yearCard(const QString &year) const
{
    for (QWidget *row : m_yearList->rowWidgets())
        if (auto *card = row->findChild<QWidget *>(QStringLiteral("yearCard_") + year))
            return card;
    return nullptr;
}

NftClaimReportItemView *NftClaimReportView::monthRow(const QString &key) const
{
    for (auto *row : m_monthList->rowWidgets())
        if (auto *item = row->findChild<NftClaimReportItemView *>(QStringLiteral("claimRow_") + key))
            return item;
    return nullptr;
}

// The order of the checks matters. Loading comes first, so that an earlier error or an empty list
// is not shown during a load; the error comes before the empty state, so that a failed load with
// no rows is not shown as "No NFT Claim Found". The models are only fed when there is something to
// list.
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
    // Merged by key: a redraw remakes only the rows that changed (the two
    // year cards of another selection, a claimed month).
    QList<YearCard> years;
    years.reserve(c->totalList().size());
    for (const claim_report_rows::YearRows &y : c->totalList())
        years.append({y.year, y.year == c->selectedYear()});
    m_years->setRows(std::move(years));
    m_months->setRows(c->selectedYearList());
    ui::showNote(m_held, c->heldNotice());
    // The hold is not part of MonthRow, so the model sees no change when it starts or ends and
    // keeps the row widgets. The ones that exist are told here; rows made later ask in monthRowAt.
    for (QWidget *row : m_monthList->rowWidgets())
        if (auto *item = row->findChild<NftClaimReportItemView *>())
            item->setHeld(c->isHeld());
    m_pages->setCurrentIndex(Lists);
}

QWidget *NftClaimReportView::yearCardAt(int row)
{
    const auto &t = brevane_theme::theme();
    // A reference into the model, whose rows the next redraw replaces. The tap handler below
    // therefore copies the year.
    const YearCard &card = m_years->rowAt(row);
    auto *tap = new ui::TapArea();
    tap->setObjectName(QStringLiteral("yearCard_") + card.year);
    tap->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(tap);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(ui::textLabel(card.year, t.text(TextRole::titleSmall), tap), 1);
    // The selected year's arrow stands out; the others' fade into the card.
    const QColor arrow = card.selected ? t.colorScheme.onBackground : t.colorScheme.background;
    line->addWidget(AssetsImagesGen::arrowNext.svg({.colorFilter = arrow, .height = 16, .width = 16}, tap));
    tap->setOnTap([controller = m_controller, year = card.year] {
        if (controller)
            controller->selectYear(year);
    });
    return new ui::MainCard(tap, {});
}

QWidget *NftClaimReportView::monthRowAt(int row)
{
    const claim_report_rows::MonthRow &month = m_months->rowAt(row);
    // Copies again, as the click comes long after this reference to the model's row was taken.
    auto onClaim = [controller = m_controller, key = month.key, year = month.year, name = month.month] {
        async::startDetached(claim(controller, key, year, name), QStringLiteral("NFT Reward Claim"));
    };
    auto *item = new NftClaimReportItemView(month, std::move(onClaim));
    // A row scrolled into sight during a hold is made after redraw has told the others, and would
    // otherwise start with "Claim" enabled.
    item->setHeld(m_controller && m_controller->isHeld());
    return item;
}
