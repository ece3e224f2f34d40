#pragma once
// One tab of the NFT screen: "No NFT" when its list is empty, else a
// scrolling grid of tiles, 2 to 5 per line as the width allows; a list whose
// load could not read all of it says so instead of "No NFT" (with "Read
// again"), or above its tiles, and one still being read says that. The tiles
// are rows of a model keyed by token id under a ui::VisibleGridView, so only
// the tiles in sight have widgets (and load pictures). The grid follows its
// list by the list's revision: a few changed tiles are placed one by one, a
// whole list (the first, or after many changes) is worked out on the work
// pool and merged by key, so tiles that did not change keep their widgets.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

#include "app/modules/nft/NftRows.h"
#include "ui/widgets/KeyedListModel.h"

class QLabel;
class QStackedLayout;
namespace ui {
class VisibleGridView;
} // namespace ui

// A tile: the picture over "#<id>" (and the price on the listing tabs); a
// tap anywhere on it selects the NFT.
class NftTile : public QWidget
{
    Q_OBJECT
public:
    NftTile(const nft_rows::Tile &tile, int width, std::function<void()> onTap, QWidget *parent = nullptr);
    const nft_rows::Tile &tile() const { return m_tile; }
    void click(); // as a tap does

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    nft_rows::Tile m_tile;
    std::function<void()> m_onTap;
};

class NftGrid : public QWidget
{
    Q_OBJECT
public:
    using OnTap = std::function<void(const QString &id)>;
    using TileModel = ui::KeyedListModel<nft_rows::Tile, QString>;

    // `readAgain`: the tab's "Read again" once its list could not be read.
    NftGrid(const QString &name, bool listingTab, OnTap onTap, std::function<void()> readAgain, QWidget *parent = nullptr);
    // Its rows are let go of on the work pool.
    ~NftGrid() override;

    // Shows `list` as it is now; nothing when its revision is the one shown.
    // The list must outlive the grid.
    void follow(const nft_lists::TileMap &list);
    // The list's last load could not read all of it: said in place of "No
    // NFT", or above the tiles (nft_rows::kNoneRead, kSomeUnread).
    void setReadFailed(bool failed);
    // No load of the list has settled yet: said in place of "No NFT".
    void setReading(bool reading);
    static inline const QString kReading = QStringLiteral("Reading the NFTs from the network.");
    // The tiles as shown (every one, not only those in sight).
    const TileModel &tiles() const { return *m_model; }
    bool isEmpty() const { return m_model->rowCount() == 0; }
    int columns() const { return m_columns; }
    // The tiles in sight, in order.
    QList<NftTile *> visibleTiles() const;
    // The tile at `index` after scrolling it into sight.
    NftTile *showTile(int index);
    ui::VisibleGridView *gridView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutGrid();
    // "No NFT", the unread list's text, or the tiles.
    void showPage();
    QWidget *makeTile(int index);
    // Applies the tiles of `changed` to the model; false when the model then
    // does not match the list (shown whole instead).
    bool applyChanges(const nft_lists::TileMap &list, const QSet<QString> &changed);
    void showWhole(const nft_lists::TileMap &list);
    // The model's tiles worked out whole, with their places, and merged
    // into the tiles shown.
    struct Whole
    {
        QList<nft_rows::Tile> tiles;
        TileModel::Merge merge;
        QList<qint64> places;
        QHash<QString, qint64> placeOf;
    };
    static Whole wholeOf(const nft_lists::TileMap &list, bool listingTab);

    bool m_listingTab;
    OnTap m_onTap;
    QStackedLayout *m_stack;
    QLabel *m_unread; // above the tiles
    bool m_readFailed = false;
    bool m_reading = false;
    TileModel *m_model;
    ui::VisibleGridView *m_view;
    const nft_lists::TileMap *m_list = nullptr;
    // The places of the model's tiles, in its order, and of each token: a
    // changed tile is found by its place, without a pass over the model.
    QList<qint64> m_places;
    QHash<QString, qint64> m_placeOf;
    bool m_known = false; // m_revision is the list's revision the model shows
    quint64 m_revision = 0;
    bool m_working = false; // a whole list is being worked out
    int m_columns = 2;
    int m_tileWidth = 0;
    int m_tileHeight = 0;
};
