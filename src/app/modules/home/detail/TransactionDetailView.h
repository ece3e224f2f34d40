#pragma once
// The transaction detail dialog: "Transaction Detail", the direction, a card
// with status, amount, network fee and time, a card with both addresses
// (each copied by its icon), a card with the hash and the nonce, and the
// explorer link for a transaction hash. A send the node refused shows, in
// place of the fee and the hash, the node's message under a label that
// names it the reason the send failed. A pending transaction that a node
// did not take when it was sent again says so under its status, in the
// waiting screens' words, kept current while the dialog is open. 60 % of
// the window wide, it scrolls when the window is too low, and is drawn
// again whenever the home controller updates, always for the transaction it
// was opened with and the prices of that moment.
#include <QPointer>
#include <QTimer>

#include "app/modules/home/detail/TransactionDetail.h"
#include "ui/dialogs/DialogCard.h"

class HomeController;
class QLabel;
class QScrollArea;

class TransactionDetailView : public ui::DialogCard
{
    Q_OBJECT
public:
    // The label over a refused send's reason, in the hash's place.
    static inline const QString kFailureReason = QStringLiteral("Reason the Send Failed");

    // `context` is where the copy toasts show.
    TransactionDetailView(HomeController *controller, QWidget *context, TransactionModel trx, TrXType type,
                          QWidget *parent = nullptr);

    const home_detail::TransactionDetail &detail() const { return m_detail; }
    QSize sizeHint() const override;

private:
    void refresh();
    QWidget *buildBody(const home_detail::TransactionDetail &detail);
    void copy(const QString &text, const QString &toast) const;

    QPointer<HomeController> m_controller;
    QPointer<QWidget> m_context;
    TransactionModel m_trx;
    TrXType m_type;
    home_detail::OpenPrices m_prices;
    home_detail::TransactionDetail m_detail;
    QWidget *m_header;
    QScrollArea *m_scroll;
    QPointer<QLabel> m_word; // the last word's label, while one is shown
    QTimer m_tick;           // its countdown to the next re-send
    bool m_built = false;
};
