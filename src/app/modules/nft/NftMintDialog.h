#pragma once
// The mint dialog over the blurred NFT screen: "Mint By" with a card per
// payment (BRV, BRVN), the chosen price, the balance, the price, fee and
// total, the warning while the wallet cannot pay, and "Mint Now". It draws
// NftController's mint state (nft_mint_rules::rows) and redraws when the
// controller changes; its cards and button call the controller.
#include <QPointer>
#include <QString>

#include <functional>

#include "app/modules/nft/NftMintRules.h"
#include "ui/dialogs/DialogCard.h"

class NftController;
class QLabel;
class QPushButton;
class QVBoxLayout;

class NftMintDialog : public ui::DialogCard
{
    Q_OBJECT
public:
    explicit NftMintDialog(NftController *controller, QWidget *parent = nullptr);

    static constexpr int kMinHeadlinePx = 12;

    // The option card of one payment: the ticker, a check mark while it is
    // selected, "Membership Price" and the price drawn by `price`.
    static QWidget *mintByView(const QString &ticker, QWidget *price, bool selected, std::function<void()> onTap,
                               QWidget *parent);

    const nft_mint_rules::Rows &rows() const { return m_rows; }
    QPushButton *mintButton() const { return m_mint; }
    QWidget *card(bool coin) const { return coin ? m_coinCard : m_nodeTokenCard; }
    QWidget *warning() const { return m_warning; }

private:
    void refresh();
    void rebuildCards();
    void fitHeadline();

    QPointer<NftController> m_controller;
    nft_mint_rules::Rows m_rows;
    bool m_drawn = false;
    QVBoxLayout *m_cardsHolder = nullptr;
    QWidget *m_cards = nullptr;
    QWidget *m_coinCard = nullptr;
    QWidget *m_nodeTokenCard = nullptr;
    QWidget *m_headline = nullptr;
    QLabel *m_headlineText = nullptr;
    QWidget *m_balance = nullptr;
    QWidget *m_price = nullptr;
    QWidget *m_fee = nullptr;
    QWidget *m_total = nullptr;
    QWidget *m_plusRow = nullptr;
    QWidget *m_plus = nullptr;
    QWidget *m_warning = nullptr;
    QLabel *m_warningText = nullptr;
    QPushButton *m_mint = nullptr;
};
