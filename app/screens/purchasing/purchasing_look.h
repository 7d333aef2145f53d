#pragma once
// What the supplier and purchase order pages share of their looks: the round badges (a card's
// letter or icon, the filter button's count), drawn smooth, and the theme's colour, tint and chip
// tone of an order's status; the records a list page shows.
#include "providers/purchasing/purchase_order_list_state.h"
#include "providers/shared/paged_list.h"

#include <QRgb>
#include <QString>

class QLabel;
class QWidget;

namespace purchasinglook {

// A round badge `size` pixels across: `text` in bold white on `fill`.
QLabel *letterBadge(const QString &text, QRgb fill, int size, QWidget *parent);
// A round badge: the icon in `color` on `fill`.
QLabel *iconBadge(const QString &icon, QRgb color, QRgb fill, int size, QWidget *parent);
// Draws `text` in bold white on a round `fill` into `badge` (a letter badge shown again).
void paintLetter(QLabel *badge, const QString &text, QRgb fill, int size);

// Orange for a draft, blue confirmed, green received, red cancelled, grey otherwise.
QRgb statusColor(PurchaseOrderListState::Tone tone);
// The light tint of that colour.
QRgb statusTint(PurchaseOrderListState::Tone tone);
// The chip look's tone of the same colour.
QString statusTone(PurchaseOrderListState::Tone tone);

// Takes the list's records into `shown` when they came from another load than `shownLoad` (the
// load shown last, then set to the list's); false when not. Records are equal by id alone, so a
// list page builds its cards again after every answer shown, not only when the records differ.
template <class Record> bool takeNewLoad(int &shownLoad, QList<Record> &shown, const PagedList<Record> &list)
{
    if (shownLoad == list.loadCount())
        return false;
    shownLoad = list.loadCount();
    shown = list.records();
    return true;
}

} // namespace purchasinglook
