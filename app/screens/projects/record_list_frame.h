#pragma once
// The frame the project and requisition lists share: the title bar (section menu, drawer, filter
// and refresh buttons), the strip with the total and "ล้างตัวกรอง", the rows, the paging bar, the
// empty page with its create-the-first button, the faces and the extended add button. The screen
// connects the buttons and fills the rows; show() sets what follows the list's state.
#include "widgets/list_page_kit.h"

#include <QString>
#include <optional>

class FloatingButtonAnchor;
class PageScaffold;
class PaginationControls;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace recordlist {

struct Texts
{
    QString name; // object names: name + "FilterButton", "Total", "Paging", "AddButton" …
    QString title;
    QString emptyText;
    QString firstText; // the empty page's create button
    QString addText; // the extended add button
};

struct Frame
{
    PageScaffold *scaffold = nullptr;
    QToolButton *filterButton = nullptr;
    QToolButton *reloadButton = nullptr;
    listpage::StateFaces faces;
    QLabel *total = nullptr;
    QPushButton *clearFilters = nullptr;
    listpage::RowsArea rows;
    PaginationControls *paging = nullptr;
    QPushButton *firstButton = nullptr;
    QPushButton *addButton = nullptr;
    FloatingButtonAnchor *addAnchor = nullptr;

    struct Shown
    {
        bool loading = false;
        std::optional<QString> error; // shown only without rows
        bool empty = true;
        bool filtered = false;
        int totalItems = 0;
        int page = 1;
        int totalPages = 0;
        int perPage = 10;
    };
    void show(const Shown &shown) const;
};

Frame make(QWidget *page, const Texts &texts);

} // namespace recordlist
