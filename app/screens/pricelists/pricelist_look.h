#pragma once
// What the price list pages share: the status line (a green tick and "เปิดใช้งาน" or a red cross
// and "ปิดใช้งาน"), and the menu of one list: "แก้ไข" where the page has it, the status switch
// and, unless the list is the default, a red "ลบ".
#include "models/pricelists/pricelist.h"
#include "providers/pricelists/pricelist_list_state.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class QMenu;
class QToolButton;
class QWidget;

namespace pricelistlook {

QWidget *statusLine(bool isActive, QWidget *parent);

struct MenuActions
{
    std::function<void()> onEdit; // none: no edit entry
    std::function<void()> onToggle;
    std::function<void()> onDelete;
};
// The entries are named "pricelistEdit", "pricelistToggle" and "pricelistDelete".
QMenu *makeMenu(const Pricelist &pricelist, QWidget *parent, MenuActions actions);
// A "more" button opening that menu.
QToolButton *makeMenuButton(
    const Pricelist &pricelist, const QString &objectName, QWidget *parent, MenuActions actions);

// The snack bar a change ends with: green, red, or orange for one refused before any request.
void tell(const QWidget *from, const PricelistListState::ChangeOutcome &outcome);

// Whether a list may be deleted: the default one at once (it asks nothing), any other after a
// yes to the red delete question reading `question`.
QCoro::Task<bool> mayDelete(QWidget *from, bool isDefault, QString question);

} // namespace pricelistlook
