#pragma once
// The claim report page: the header, then the loading circle, the empty
// state, the load error, or the years (left half) beside the selected year's
// months (right), under the note of a claim of the NFT that is followed
// (which holds every "Claim"). Both lists are keyed lists with widgets for
// the rows in sight: a redraw remakes only the rows that changed.
#include <QPointer>
#include <QWidget>

#include "app/modules/nft_claim_report/NftClaimReportRows.h"
#include "ui/widgets/KeyedListModel.h"

class NftClaimReportController;
class NftClaimReportItemView;
class QStackedWidget;
class QLabel;
namespace ui {
class VisibleRowsView;
}

class NftClaimReportView : public QWidget
{
    Q_OBJECT
public:
    NftClaimReportView();

    // "loading", "empty", "error" or "lists".
    QString state() const;
    // A year's card ("yearCard_<year>") and a month's row, while in sight;
    // null otherwise.
    QWidget *yearCard(const QString &year) const;
    NftClaimReportItemView *monthRow(const QString &key) const;

private:
    struct YearCard
    {
        QString year;
        bool selected = false;
        bool operator==(const YearCard &) const = default;
    };
    using YearModel = ui::KeyedListModel<YearCard, QString>;
    using MonthModel = ui::KeyedListModel<claim_report_rows::MonthRow, QString>;

    void redraw();
    QWidget *yearCardAt(int row);
    QWidget *monthRowAt(int row);

    QPointer<NftClaimReportController> m_controller;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_held = nullptr;
    YearModel *m_years = nullptr;
    ui::VisibleRowsView *m_yearList = nullptr;
    MonthModel *m_months = nullptr;
    ui::VisibleRowsView *m_monthList = nullptr;
};
