#pragma once
// The claim report page: the header, then the loading circle, the empty
// state, the load error, or the years (left half) beside the selected year's
// months (right).
#include <QPointer>
#include <QWidget>

class NftClaimReportController;
class QStackedWidget;
class QVBoxLayout;
class QLabel;

class NftClaimReportView : public QWidget
{
    Q_OBJECT
public:
    NftClaimReportView();

    // "loading", "empty", "error" or "lists".
    QString state() const;

private:
    void redraw();
    void fillYears();
    void fillMonths();

    QPointer<NftClaimReportController> m_controller;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_years = nullptr;
    QVBoxLayout *m_yearsLayout = nullptr;
    QWidget *m_months = nullptr;
    QVBoxLayout *m_monthsLayout = nullptr;
};
