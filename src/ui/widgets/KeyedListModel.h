#pragma once
// A list model of value rows that each carry a key. A new list is merged
// into the shown one by key, in the new list's order: rows whose key left are
// removed, new keys inserted, rows whose value changed updated, rows moved
// where they moved; unchanged rows are not touched. So a view repaints or
// rebuilds only what changed, and a list of tens of thousands of rows
// delivered again unchanged costs one pass over it, not one per row and row.
//
// Row needs operator==; Key must be usable in a QHash. The row itself is
// offered under kRowRole (as a QVariant of a Row pointer, read with rowAt()
// by views of the same model) and its key under kKeyRole.
#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace ui {

class KeyedListModelBase : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;
    using QAbstractListModel::QAbstractListModel;
};

template <typename Row, typename Key>
class KeyedListModel : public KeyedListModelBase
{
public:
    using KeyOf = std::function<Key(const Row &)>;

    explicit KeyedListModel(KeyOf keyOf, QObject *parent = nullptr) : KeyedListModelBase(parent), m_keyOf(std::move(keyOf))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size() || role != kKeyRole)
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

    // Makes the shown list equal to `rows` with row-level changes; the first
    // list of an empty model (and a list whose keys repeat) is one reset.
    void setRows(QList<Row> rows)
    {
        if (m_rows.isEmpty() || rows.isEmpty()) {
            if (!m_rows.isEmpty() || !rows.isEmpty())
                resetTo(std::move(rows));
            return;
        }
        QHash<Key, int> wanted;
        wanted.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i)
            wanted.insert(m_keyOf(rows[i]), i);
        if (wanted.size() != rows.size()) {
            // Keys not unique: no merge by key is possible.
            resetTo(std::move(rows));
            return;
        }
        removeLeaving(wanted);

        // Every shown key is wanted now: walk both lists in the new order.
        QHash<Key, int> shown;
        shown.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            shown.insert(m_keyOf(m_rows[i]), i);
        int changedFrom = -1;
        const auto flushChanged = [this, &changedFrom](int end) {
            if (changedFrom >= 0)
                emit dataChanged(index(changedFrom), index(end - 1));
            changedFrom = -1;
        };
        for (int i = 0; i < rows.size(); ++i) {
            const Key key = m_keyOf(rows[i]);
            if (i < m_rows.size() && m_keyOf(m_rows[i]) == key) {
                if (m_rows[i] == rows[i]) {
                    flushChanged(i);
                } else {
                    m_rows[i] = rows[i];
                    if (changedFrom < 0)
                        changedFrom = i;
                }
                continue;
            }
            flushChanged(i);
            if (!shown.contains(key)) {
                // A run of new keys goes in at once.
                int end = i + 1;
                while (end < rows.size() && !shown.contains(m_keyOf(rows[end])))
                    ++end;
                insertNewRows(i, rows.mid(i, end - i));
                i = end - 1;
                continue;
            }
            // A known key further down: moved up to here (rare: a row whose
            // place in the order changed).
            int from = i + 1;
            while (m_keyOf(m_rows[from]) != key)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                emit dataChanged(index(i), index(i));
            }
        }
        flushChanged(int(m_rows.size()));
        m_indexStale = true;
    }

    // Shows `rows` instead, as one reset: for a list worked out anew, where
    // comparing row by row would cost more than the few widgets in sight.
    // Answers the rows shown before, for the caller to free where it suits.
    [[nodiscard]] QList<Row> resetRows(QList<Row> rows)
    {
        beginResetModel();
        QList<Row> before = std::exchange(m_rows, std::move(rows));
        m_indexStale = true;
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
        m_indexStale = true;
        endInsertRows();
    }

    // Removes `count` rows from `first` on (a run the caller worked out).
    void dropRows(int first, int count)
    {
        if (count <= 0 || first < 0 || first + count > m_rows.size())
            return;
        beginRemoveRows({}, first, first + count - 1);
        m_rows.remove(first, count);
        m_indexStale = true;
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
            emit dataChanged(index(at), index(at));
        }
        return true;
    }

private:
    void resetTo(QList<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_indexStale = true;
        endResetModel();
    }

    // Removes the shown rows whose key is not wanted, a run at a time from
    // the bottom.
    void removeLeaving(const QHash<Key, int> &wanted)
    {
        int i = int(m_rows.size()) - 1;
        while (i >= 0) {
            if (wanted.contains(m_keyOf(m_rows[i]))) {
                --i;
                continue;
            }
            int first = i;
            while (first > 0 && !wanted.contains(m_keyOf(m_rows[first - 1])))
                --first;
            beginRemoveRows({}, first, i);
            m_rows.remove(first, i - first + 1);
            endRemoveRows();
            m_indexStale = true;
            i = first - 1;
        }
    }

    KeyOf m_keyOf;
    QList<Row> m_rows;
    mutable QHash<Key, int> m_index;
    mutable bool m_indexStale = true;
};

} // namespace ui
