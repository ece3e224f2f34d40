#include "ui/widgets/KeyedListModel.h"

namespace ui {

std::optional<QList<std::pair<int, int>>> KeyedListModelBase::movesOf(const QList<int> &kept)
{
    // The longest run of kept rows already in order stays where it is
    // (patience sorting: the smallest last row of a run of each length).
    const int size = int(kept.size());
    QList<int> lasts;
    QList<int> previous(size, -1);
    for (int i = 0; i < size; ++i) {
        const auto at = std::lower_bound(lasts.begin(), lasts.end(), kept[i],
                                         [&kept](int row, int place) { return kept[row] < place; });
        const int length = int(at - lasts.begin());
        previous[i] = length > 0 ? lasts[length - 1] : -1;
        if (at == lasts.end())
            lasts.append(i);
        else
            *at = i;
    }
    if (size - lasts.size() > kMaxMoves)
        return std::nullopt;

    const int places = kept.isEmpty() ? 0 : *std::max_element(kept.cbegin(), kept.cend()) + 1;
    QList<bool> placed(places, false);
    QList<bool> stays(size, false);
    for (int i = lasts.isEmpty() ? -1 : lasts.last(); i >= 0; i = previous[i]) {
        stays[i] = true;
        placed[kept[i]] = true;
    }
    QList<int> movers;
    for (int i = 0; i < size; ++i)
        if (!stays[i])
            movers.append(kept[i]);
    std::sort(movers.begin(), movers.end());

    // Each mover goes right after the greatest placed row below it: the
    // placed rows stay in order, and once all are placed the list is.
    QList<int> order = kept;
    QList<std::pair<int, int>> moves;
    for (const int place : std::as_const(movers)) {
        const int from = int(order.indexOf(place));
        order.remove(from);
        int to = 0;
        int below = -1;
        for (int j = 0; j < order.size(); ++j) {
            if (placed[order[j]] && order[j] < place && order[j] > below) {
                below = order[j];
                to = j + 1;
            }
        }
        order.insert(to, place);
        placed[place] = true;
        // A model's move names the row it goes before, counted before the move.
        if (to != from)
            moves.append({from, to < from ? to : to + 1});
    }
    return moves;
}

QList<int> KeyedListModelBase::placesOf(const QList<int> &kept, int size)
{
    QList<int> before(size + 1, 0); // how many kept rows have a smaller place
    for (const int place : kept)
        before[place + 1] = 1;
    for (int i = 0; i < size; ++i)
        before[i + 1] += before[i];
    QList<int> places;
    places.reserve(kept.size());
    for (const int place : kept)
        places.append(before[place]);
    return places;
}

} // namespace ui
