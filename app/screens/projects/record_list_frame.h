#pragma once
// The frame the project and requisition lists share: the title bar (section menu, drawer, filter
// and refresh buttons), the strip with the total and "ล้างตัวกรอง", the rows, the paging bar, the
// empty page with its create-the-first button, the faces and the extended add button. bind()
// connects the buttons to the list's state, show() sets what follows it, and showCards() rebuilds
// the rows when the records changed. DetailFrame is the page of one such record.
#include "widgets/list_page_kit.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <optional>

class HolderPageState;
class QFrame;
class QStackedWidget;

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
    void show(const HolderPageState &state) const;

    // Shows a card a record when the records differ from those `shown` (which takes them).
    template <class Record>
    void showCards(
        QList<Record> &shown, const QList<Record> &records, const std::function<QWidget *(const Record &)> &card) const
    {
        if (shown == records && listpage::framesIn(rows.layout).size() == records.size())
            return;
        shown = records;
        listpage::clearLayout(rows.layout);
        for (const Record &record : shown)
            rows.layout->addWidget(card(record));
        rows.layout->addStretch(1);
    }
};

Frame make(QWidget *page, const Texts &texts);

// What the screen does for the frame's filter and create buttons; `run` starts a screen's task.
struct Actions
{
    std::function<void(QCoro::Task<void>)> run;
    std::function<QCoro::Task<void>()> filter;
    std::function<QCoro::Task<void>()> create;
};
// Connects the frame's buttons and paging to `state` and `actions`, for as long as `page` lives.
void bind(const Frame &frame, HolderPageState &state, QWidget *page, const Actions &actions);

// A record's detail page: the title bar with edit and delete (named `name` + "EditButton" and
// "DeleteButton"), a spinner page, and the scrolling column of cards the screen fills.
struct DetailFrame
{
    PageScaffold *scaffold = nullptr;
    QToolButton *edit = nullptr;
    QToolButton *remove = nullptr;
    QStackedWidget *stack = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;

    // The spinner while `busy`; else the column, emptied for the screen to fill again.
    void showBusy(bool busy) const;
    // A card of the column named `objectName`: `heading` in bold over a rule; its rows follow.
    QVBoxLayout *addCard(const QString &objectName, const QString &heading, QFrame **card = nullptr) const;
};
DetailFrame makeDetail(QWidget *page, const QString &name, const QString &title);

// A thin line across a card.
QFrame *rule(QWidget *parent);

} // namespace recordlist
