#include "ui/widgets/Dropdown.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/CachedImage.h"

namespace ui {

namespace {
constexpr int kArrowPx = 12;
constexpr int kIconPx = 20;
} // namespace

Dropdown::Dropdown(const QString &name, const QString &hint, const QColor &fill, QWidget *parent) : QComboBox(parent)
{
    const auto &t = brevane_theme::theme();
    setObjectName(name);
    setPlaceholderText(hint);
    setIconSize(QSize(kIconPx, kIconPx));
    // The styled delegate draws the list's items by the style sheet below.
    setItemDelegate(new QStyledItemDelegate(this));
    // The style's own arrow gives way to the pictures painted below; the list
    // opens under the box (not over it), so the box shows its up arrow
    // meanwhile. The list's items have the box's padding, and the chosen or
    // pointed one a tint.
    setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                 " padding: 6px 8px; combobox-popup: 0; }"
                                 "QComboBox::drop-down { border: none; width: %4px; }"
                                 "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                                 "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                                 " padding: 4px 0; outline: none; }"
                                 "QComboBox QAbstractItemView::item { padding: 8px 8px; border: none; }"
                                 "QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover"
                                 " { background: %5; color: %2; }")
                      .arg(fill.name(), t.colorScheme.onBackground.name(), t.colorScheme.outline.name())
                      .arg(kArrowPx + 16)
                      .arg(t.colorScheme.shadow.name()));
}

void Dropdown::setChoices(const QList<Item> &items, int current)
{
    const QSignalBlocker quiet(this);
    if (items != m_items)
        setItems(items);
    if (currentIndex() != current)
        setCurrentIndex(current);
}

void Dropdown::setItems(const QList<Item> &items)
{
    qDeleteAll(m_icons);
    m_icons.clear();
    clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        addItem(item.text);
        if (!item.iconUrl)
            continue;
        // The coin icon is a network picture: the item shows it as it is
        // now, and again once it has loaded (or fallen back to the ticker).
        CoinIcon *icon = CachedImage::coinIcon(*item.iconUrl, item.text, kIconPx, kIconPx, std::nullopt, this);
        icon->hide();
        m_icons.append(icon);
        const auto paint = [this, icon, i] {
            if (i < count())
                setItemIcon(i, QIcon(icon->grab()));
        };
        paint();
        connect(icon, &NetworkPicture::settled, this, paint);
    }
}

void Dropdown::showPopup()
{
    m_open = true;
    update();
    QComboBox::showPopup();
}

void Dropdown::hidePopup()
{
    QComboBox::hidePopup();
    m_open = false;
    update();
}

void Dropdown::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    const auto &picture = m_open ? AssetsImagesGen::arrowUp : AssetsImagesGen::arrowDown;
    const QPixmap arrow = picture.pixmap(QSize(kArrowPx, kArrowPx), brevane_theme::theme().colorScheme.onBackground,
                                         devicePixelRatioF());
    QPainter p(this);
    p.drawPixmap(QPointF(width() - kArrowPx - 12, (height() - kArrowPx) / 2.0), arrow);
}

} // namespace ui
