#pragma once
// The skeleton the count-sheet and transfer lists share: the page's bar (the menus, a refresh
// action and, when asked for, a create action), the row of status chips, the column of cards in
// its faces (the empty page offers to create the first document) and the floating add button.
#include "screens/stock/stock_look.h"
#include "widgets/list_page_kit.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace stocklook {

struct DocumentListTexts
{
    QString title;
    // The prefix of the parts' object names: "Refresh", "Create", "Chip" (and the chip's index),
    // "EmptyText", "EmptyCreate", "List" (of the faces) and "AddButton".
    QString names;
    QList<std::pair<QString, std::optional<QString>>> chips;
    QString emptyIcon;
    QString emptyTitle;
    QString emptyCreate;
    QString errorTitle;
    QString addTip;
    QString createTip; // the bar's create action; none when empty
};

struct DocumentList
{
    Chips chips;
    listpage::RowsArea rows;
    listpage::StateFaces faces;
};

// Fills `page`: `onChoose` gets the status chip tapped, `onLoad` runs on the refresh action and
// the retry, `onCreate` on every create button.
DocumentList makeDocumentList(QWidget *page, const DocumentListTexts &texts,
    std::function<void(std::optional<QString>)> onChoose, std::function<void()> onLoad, std::function<void()> onCreate);

} // namespace stocklook
