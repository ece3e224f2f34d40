#pragma once
// A list model of value rows that each carry a key. A new list is merged
// into the shown one by key, in the new list's order: rows whose key left are
// removed, new keys inserted, rows whose value changed updated, rows moved
// where they moved; unchanged rows are not touched. So a view repaints or
// rebuilds only what changed.
//
// A merge is worked out apart from the model (`Shown::merge`, on any thread,
// in one pass over both lists and their keys) and then applied (`apply`),
// which only tells the views: a whole list that arrived costs the UI thread
// a handful of signals, whatever its length and however its order changed
// (mergeRows works it out on the work pool). A few rows that moved are
// moves; many are one new layout; a list that changed in too many pieces is
// one reset.
//
// Row needs operator==; Key must be usable in a QHash. Views of the model
// read a row with rowAt(); its key is offered under kKeyRole.
#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "core/common/Async.h"

namespace ui {

class KeyedListModelBase : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;
    using QAbstractListModel::QAbstractListModel;

    // Rows [first, first + count).
    struct Run
    {
        int first = 0;
        int count = 0;
        bool operator==(const Run &) const = default;
    };
    // Beyond this many rows moved, a merge is one new layout.
    static constexpr int kMaxMoves = 32;
    // Beyond this many runs removed, inserted or changed, a merge is one reset.
    static constexpr int kMaxRuns = 1024;

protected:
    // Rows of keys `wanted` holds in the order of `shown`'s; their moves to
    // the order of the keys (each from, and the row it goes before, as the
    // model's moves count), or nothing when more than kMaxMoves move.
    static std::optional<QList<std::pair<int, int>>> movesOf(const QList<int> &kept);
    // Each kept row's place among the kept rows in the new order.
    static QList<int> placesOf(const QList<int> &kept, int size);
};

template <typename Row, typename Key>
class KeyedListModel : public KeyedListModelBase
{
public:
    using KeyOf = std::function<Key(const Row &)>;

    // What a merge does to the shown rows; see Shown::merge.
    struct Merge
    {
        quint64 base = 0; // the model's revision it was worked out from
        bool reset = false;
        QList<Row> rows;       // the new list
        QHash<Key, int> index; // its rows by key (unless reset for repeated keys)
        bool indexed = false;
        QList<Run> removed;               // bottom first
        QList<std::pair<int, int>> moves; // (from, before), one after another
        QList<int> places;                // or: each kept row's new place
        QList<Run> inserted;              // at their places in the new list, top first
        QList<Run> changed;               // likewise
        bool changesNothing() const
        {
            return !reset && removed.isEmpty() && moves.isEmpty() && places.isEmpty() && inserted.isEmpty()
                   && changed.isEmpty();
        }
    };

    // A copy of what a merge is worked out from (it shares the rows' data).
    struct Shown
    {
        QList<Row> rows;
        quint64 revision = 0;
        KeyOf keyOf;

        // The merge that makes these rows `wanted`: one pass over both lists.
        // The first list, an empty one and a list whose keys repeat are a
        // reset, and so is one that changed in more than kMaxRuns runs.
        Merge merge(QList<Row> wanted) const;
    };

    explicit KeyedListModel(KeyOf keyOf, QObject *parent = nullptr) : KeyedListModelBase(parent), m_keyOf(std::move(keyOf))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_applying ? m_applyingCount : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (m_applying || !index.isValid() || index.row() >= m_rows.size() || role != kKeyRole)
            return {};
        return QVariant::fromValue(m_keyOf(m_rows[index.row()]));
    }

    const QList<Row> &rows() const { return m_rows; }
    const Row &rowAt(int i) const { return m_rows[i]; }

    // The shown row with this key, or null. Valid until the next change.
    const Row *find(const Key &key) const
    {
        const std::optional<int> at = indexOf(key);
        return at ? &m_rows[*at] : nullptr;
    }

    std::optional<int> indexOf(const Key &key) const
    {
        if (m_indexStale) {
            m_index.clear();
            m_index.reserve(m_rows.size());
            for (int i = 0; i < m_rows.size(); ++i)
                m_index.insert(m_keyOf(m_rows[i]), i);
            m_indexStale = false;
        }
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? std::nullopt : std::optional<int>(*it);
    }

    Shown shown() const { return {m_rows, m_revision, m_keyOf}; }

    // Tells the views what `merge` changes; false, with nothing changed,
    // when the rows changed since it was worked out.
    bool apply(Merge merge);
    // Applies `merge`, or merges its list here when the rows changed since.
    void take(Merge merge)
    {
        const quint64 base = merge.base;
        if (base == m_revision)
            (void)apply(std::move(merge));
        else
            setRows(std::move(merge.rows));
    }

    // Makes the shown list equal to `rows`, here and now.
    void setRows(QList<Row> rows)
    {
        ++m_asked;
        (void)apply(shown().merge(std::move(rows)));
    }

    // The same with the merge worked out on the work pool; true once
    // applied, false when a later list was given meanwhile (or the model
    // went). A row changed meanwhile has the merge worked out again.
    [[nodiscard]] QCoro::Task<bool> mergeRows(QList<Row> rows);

    // Shows `rows` instead, as one reset: for a list worked out anew, where
    // comparing row by row would cost more than the few widgets in sight.
    // Answers the rows shown before, for the caller to free where it suits.
    [[nodiscard]] QList<Row> resetRows(QList<Row> rows)
    {
        ++m_asked;
        beginResetModel();
        QList<Row> before = std::exchange(m_rows, std::move(rows));
        changed();
        endResetModel();
        return before;
    }

    // Puts rows of new keys in at `at`.
    void insertNewRows(int at, const QList<Row> &rows)
    {
        if (rows.isEmpty())
            return;
        beginInsertRows({}, at, at + int(rows.size()) - 1);
        m_rows.insert(at, rows.size(), Row());
        std::copy(rows.begin(), rows.end(), m_rows.begin() + at);
        changed();
        endInsertRows();
    }

    // Removes `count` rows from `first` on (a run the caller worked out).
    void dropRows(int first, int count)
    {
        if (count <= 0 || first < 0 || first + count > m_rows.size())
            return;
        beginRemoveRows({}, first, first + count - 1);
        m_rows.remove(first, count);
        changed();
        endRemoveRows();
    }

    // Takes the row of the same key; false when no row has it.
    bool updateRow(const Row &row)
    {
        const std::optional<int> at = indexOf(m_keyOf(row));
        if (!at)
            return false;
        if (!(m_rows[*at] == row)) {
            m_rows[*at] = row;
            ++m_revision;
            emit dataChanged(index(*at), index(*at));
        }
        return true;
    }

    // Takes `row` at position `at` (a place the caller worked out), without a
    // lookup by key; false when `at` is out of range.
    bool replaceRowAt(int at, const Row &row)
    {
        if (at < 0 || at >= m_rows.size())
            return false;
        if (!(m_rows[at] == row)) {
            if (m_keyOf(m_rows[at]) != m_keyOf(row))
                m_indexStale = true;
            m_rows[at] = row;
            ++m_revision;
            emit dataChanged(index(at), index(at));
        }
        return true;
    }

private:
    // The rows changed in another way than by a merge's own index.
    void changed()
    {
        ++m_revision;
        m_indexStale = true;
    }

    KeyOf m_keyOf;
    QList<Row> m_rows;
    mutable QHash<Key, int> m_index;
    mutable bool m_indexStale = true;
    quint64 m_revision = 0;
    quint64 m_asked = 0; // lists given (setRows, mergeRows, resetRows)
    bool m_applying = false;
    int m_applyingCount = 0; // the rows the views have been told of, while applying
};

template <typename Row, typename Key>
typename KeyedListModel<Row, Key>::Merge KeyedListModel<Row, Key>::Shown::merge(QList<Row> wanted) const
{
    Merge out;
    out.base = revision;
    out.rows = std::move(wanted);
    const int before = int(rows.size());
    const int after = int(out.rows.size());
    out.index.reserve(after);
    for (int i = 0; i < after; ++i)
        out.index.insert(keyOf(out.rows[i]), i);
    out.indexed = out.index.size() == after;
    if (before == 0 || after == 0 || !out.indexed) {
        out.reset = before != 0 || after != 0;
        return out;
    }
    // Each shown row's place in the new list (-1: gone), and the shown row
    // at each new place (-1: new).
    QList<int> placeOf(before, -1);
    QList<int> shownAt(after, -1);
    for (int i = 0; i < before; ++i) {
        const auto it = out.index.constFind(keyOf(rows[i]));
        if (it == out.index.cend())
            continue;
        if (shownAt[*it] >= 0) {
            // The shown keys repeat (a list shown by a reset): no merge by key.
            out.reset = true;
            return out;
        }
        placeOf[i] = *it;
        shownAt[*it] = i;
    }
    const auto tooMany = [&out] { return out.removed.size() + out.inserted.size() + out.changed.size() > kMaxRuns; };
    for (int i = before - 1; i >= 0; --i) {
        if (placeOf[i] >= 0)
            continue;
        int first = i;
        while (first > 0 && placeOf[first - 1] < 0)
            --first;
        out.removed.append({first, i - first + 1});
        i = first;
    }
    QList<int> kept;
    kept.reserve(before);
    for (const int place : std::as_const(placeOf))
        if (place >= 0)
            kept.append(place);
    if (!std::is_sorted(kept.cbegin(), kept.cend())) {
        if (std::optional<QList<std::pair<int, int>>> moves = movesOf(kept))
            out.moves = std::move(*moves);
        else
            out.places = placesOf(kept, after);
    }
    for (int i = 0; i < after; ++i) {
        if (shownAt[i] >= 0)
            continue;
        int end = i + 1;
        while (end < after && shownAt[end] < 0)
            ++end;
        out.inserted.append({i, end - i});
        i = end - 1;
    }
    for (int i = 0; i < after && !tooMany(); ++i) {
        if (shownAt[i] < 0 || rows[shownAt[i]] == out.rows[i])
            continue;
        int end = i + 1;
        while (end < after && shownAt[end] >= 0 && !(rows[shownAt[end]] == out.rows[end]))
            ++end;
        out.changed.append({i, end - i});
        i = end - 1;
    }
    if (tooMany()) {
        out.removed.clear();
        out.moves.clear();
        out.places.clear();
        out.inserted.clear();
        out.changed.clear();
        out.reset = true;
    }
    return out;
}

template <typename Row, typename Key>
bool KeyedListModel<Row, Key>::apply(Merge merge)
{
    if (merge.base != m_revision)
        return false;
    if (merge.changesNothing()) {
        async::releaseOffThread(std::move(merge));
        return true;
    }
    const auto takeRows = [this, &merge] {
        QList<Row> before = std::exchange(m_rows, std::move(merge.rows));
        ++m_revision;
        QHash<Key, int> index = std::exchange(m_index, std::move(merge.index));
        m_indexStale = !merge.indexed;
        async::releaseOffThread(std::make_pair(std::move(before), std::move(index)));
    };
    if (merge.reset) {
        beginResetModel();
        takeRows();
        endResetModel();
        async::releaseOffThread(std::move(merge));
        return true;
    }
    // The views hear of each step in turn; the rows are the new ones once
    // every step is told.
    m_applying = true;
    m_applyingCount = int(m_rows.size());
    for (const Run &run : std::as_const(merge.removed)) {
        beginRemoveRows({}, run.first, run.first + run.count - 1);
        m_applyingCount -= run.count;
        endRemoveRows();
    }
    for (const auto &[from, before] : std::as_const(merge.moves)) {
        if (beginMoveRows({}, from, from, {}, before))
            endMoveRows();
    }
    if (!merge.places.isEmpty()) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList was = persistentIndexList();
        QModelIndexList is;
        is.reserve(was.size());
        for (const QModelIndex &at : was)
            is.append(index(merge.places.value(at.row(), at.row())));
        changePersistentIndexList(was, is);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    for (const Run &run : std::as_const(merge.inserted)) {
        beginInsertRows({}, run.first, run.first + run.count - 1);
        m_applyingCount += run.count;
        endInsertRows();
    }
    m_applying = false;
    takeRows();
    for (const Run &run : std::as_const(merge.changed))
        emit dataChanged(index(run.first), index(run.first + run.count - 1));
    async::releaseOffThread(std::move(merge));
    return true;
}

template <typename Row, typename Key>
QCoro::Task<bool> KeyedListModel<Row, Key>::mergeRows(QList<Row> rows)
{
    QPointer<KeyedListModel> self(this);
    const quint64 asked = ++m_asked;
    // Worked out again when a row changed meanwhile; after a few tries here.
    for (int tries = 0; tries < 3; ++tries) {
        auto work = [shown = shown(), rows] { return shown.merge(rows); };
        Merge merge = co_await async::offThread(std::move(work));
        if (!self || m_asked != asked) {
            async::releaseOffThread(std::move(merge));
            co_return false;
        }
        if (merge.base == m_revision) {
            (void)apply(std::move(merge));
            co_return true;
        }
        async::releaseOffThread(std::move(merge));
    }
    (void)apply(shown().merge(std::move(rows)));
    co_return true;
}

} // namespace ui
