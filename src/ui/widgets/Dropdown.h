#pragma once
// The dropdown of forms and dialogs: a framed box filled in `fill` showing
// the chosen item (or the hint), the down-arrow picture while closed and the
// up-arrow picture while its list is open. Items may carry a coin icon (a
// network picture, the ticker as its fallback). The items are set again only
// when they changed, so a redraw of the screen with the same items (a timed
// refresh) leaves an open list alone; when its items do change, an open list
// is rebuilt.
#include <QColor>
#include <QComboBox>
#include <QList>
#include <QString>

#include <optional>

namespace ui {

class CoinIcon;

class Dropdown : public QComboBox
{
    Q_OBJECT
public:
    struct Item
    {
        QString text;
        std::optional<QString> iconUrl; // none: no icon; "" an icon of the text alone
        bool operator==(const Item &) const = default;
    };

    Dropdown(const QString &name, const QString &hint, const QColor &fill, QWidget *parent = nullptr);

    // Shows `items` (kept as they are when they did not change) with the
    // item at `current` chosen (-1: none, the hint shows).
    void setChoices(const QList<Item> &items, int current);
    bool isOpen() const { return m_open; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setItems(const QList<Item> &items);

    QList<Item> m_items;
    QList<CoinIcon *> m_icons;
    bool m_open = false;
};

} // namespace ui
