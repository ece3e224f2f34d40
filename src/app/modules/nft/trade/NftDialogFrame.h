#pragma once
// The frame of the NFT screen's dialogs (confirmation, sell price,
// receiver): 60 % of the window's width in the theme's background colour
// over the blurred screen, a header with the title and a close icon. The
// close icon, a tap outside and the back key close it; closing it that way
// sends nothing.
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
namespace ui {
class OverlayEntry;
}

namespace nft_trade {

class NftDialogCard : public QWidget
{
    Q_OBJECT
public:
    explicit NftDialogCard(const QString &title, QWidget *parent = nullptr);
    // The column below the header.
    QVBoxLayout *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
};

// Opens `card` over the window of `context`; `onClosed` runs whenever the
// layer closes, by any means. Null when no dialog could open (another one is
// on top).
ui::OverlayEntry *openDialog(QWidget *context, NftDialogCard *card, std::function<void()> onClosed = {});

} // namespace nft_trade
