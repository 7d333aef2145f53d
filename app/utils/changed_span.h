#pragma once
// The one stretch where a list's new contents differ from its old: the rows before it and after
// it are the same in both, so a view that keeps a row per entry touches only that stretch (one
// row for an added, changed or removed line) instead of building every row again.
#include <QList>
#include <algorithm>

namespace changedspan {

struct Span
{
    qsizetype start = 0; // the first row that differs
    qsizetype oldCount = 0; // rows of the old list from `start` on that are replaced
    qsizetype newCount = 0; // rows of the new list that take their place
    bool isEmpty() const { return oldCount == 0 && newCount == 0; }
};

// `same(a, b)` says whether an old entry shows as the new one does.
template <class T, class Same> Span between(const QList<T> &before, const QList<T> &after, Same same)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && same(before.at(head), after.at(head)))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && same(before.at(before.size() - 1 - tail), after.at(after.size() - 1 - tail)))
        ++tail;
    return Span { head, before.size() - head - tail, after.size() - head - tail };
}

} // namespace changedspan
