/*
 * Builds the common frame of the record list and detail pages and keeps it in step with its data.
 * For a list, make() creates the widgets, bind() turns their signals into tasks on a
 * HolderPageState, and Frame::show() writes the state back into them; the page has to call show()
 * itself when the state changes, as bind() does not connect that direction. For a detail,
 * makeDetail() gives a spinner and a scrolled column, which showBusy() switches and addCard()
 * fills. The widgets belong to the page's widget tree, and the frames merely point to them.
 */
#include "screens/projects/record_list_frame.h"

#include "icons/custom_icons.h"
#include "providers/shared/holder_page_state.h"
#include "screens/projects/project_look.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace recordlist {

Frame make(QWidget *page, const Texts &texts)
{
    Frame frame;
    frame.scaffold = PageScaffold::fill(page, texts.title);
    listpage::addMenus(frame.scaffold, page);
    frame.filterButton = frame.scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"));
    frame.filterButton->setObjectName(texts.name + QStringLiteral("FilterButton"));
    frame.reloadButton = frame.scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    frame.reloadButton->setObjectName(texts.name + QStringLiteral("RefreshButton"));

    QWidget *body = frame.scaffold->body();
    auto *content = new QWidget(body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QFrame(content);
    // The object names are built from texts.name, so two lists that use this frame keep distinct
    // names for the same parts.
    strip->setObjectName(texts.name + QStringLiteral("Strip"));
    AppTheme::setVariant(strip, QStringLiteral("panel"));
    auto *stripRow = new QHBoxLayout(strip);
    frame.total = detailkit::line(QString(), QStringLiteral("strong"), strip);
    frame.total->setObjectName(texts.name + QStringLiteral("Total"));
    stripRow->addWidget(frame.total, 1);
    frame.clearFilters = projectlook::iconButton(QStringLiteral("ล้างตัวกรอง"), QStringLiteral("clear"),
        texts.name + QStringLiteral("ClearFilters"), strip, QStringLiteral("text"));
    stripRow->addWidget(frame.clearFilters);
    column->addWidget(strip);
    frame.rows = listpage::makeRowsArea(content);
    frame.rows.rows->setObjectName(texts.name + QStringLiteral("Rows"));
    column->addWidget(frame.rows.scroll, 1);
    PaginationControls::Options paging;
    paging.showLabels = true;
    paging.itemsPerPageOptions = { 1, 10, 25, 50, 100 };
    frame.paging = new PaginationControls(paging, content);
    frame.paging->setObjectName(texts.name + QStringLiteral("Paging"));
    column->addWidget(frame.paging);

    const emptypage::Parts empty = emptypage::make(
        QStringLiteral("inbox"), texts.emptyText, QString(), texts.name + QStringLiteral("ListEmpty"), body);
    // The button is part of the empty notice, so it is offered when the list has nothing to show,
    // while the add button below belongs to the page itself.
    frame.firstButton = emptypage::offer(empty,
        projectlook::iconButton(
            texts.firstText, QStringLiteral("add"), texts.name + QStringLiteral("CreateFirst"), empty.page));

    frame.faces = listpage::makeStateFaces(body, content,
        listpage::StateTexts { texts.name + QStringLiteral("List"), {}, QStringLiteral("ลองอีกครั้ง"), {}, {} },
        empty.page);
    frame.scaffold->bodyLayout()->addWidget(frame.faces.stack, 1);

    // Created as a child of the page and put in no layout, because the anchor places it in
    // relation to the stack of faces.
    frame.addButton
        = projectlook::iconButton(texts.addText, QStringLiteral("add"), texts.name + QStringLiteral("AddButton"), page);
    frame.addButton->setMinimumHeight(AppTheme::kFabSize);
    // No layout gives the button its width, so it is worked out from its content: if the text
    // takes 100 pixels, a large gap is 16 and the icon 24, the minimum is 100 + 4 * 16 + 24 = 188.
    frame.addButton->setMinimumWidth(frame.addButton->fontMetrics().horizontalAdvance(frame.addButton->text())
        + 4 * AppTheme::kGapLarge + AppTheme::kIconSize);
    frame.addAnchor = FloatingButtonAnchor::attach(frame.addButton, frame.faces.stack);
    return frame;
}

void Frame::show(const Shown &shown) const
{
    // An error takes over the page when there are no rows and no load is running. If a reload
    // fails with rows on the screen, `empty` is false and the rows stay; if a retry is running on
    // an empty list, the spinner wins over the old error.
    const bool failed = shown.error && shown.empty && !shown.loading;
    faces.show(shown.loading && shown.empty, failed ? shown.error : std::nullopt, shown.empty);
    // `failed` implies that the error is set, so it can be dereferenced here; the label itself may
    // be missing and is checked.
    if (faces.errorText && failed)
        faces.errorText->setText(QStringLiteral("เกิดข้อผิดพลาด: ") + *shown.error);
    filterButton->setIcon(
        CustomIcons::materialIcon(shown.filtered ? QStringLiteral("filter_alt") : QStringLiteral("filter_list"),
            AppTheme::kIconSize, QColor::fromRgba(shown.filtered ? AppTheme::kAccentOrange : AppTheme::kOnPrimary)));
    filterButton->setToolTip(shown.filtered ? QStringLiteral("กรองข้อมูล (มีการกรองอยู่)") : QStringLiteral("กรองข้อมูล"));
    total->setText(QStringLiteral("ทั้งหมด ") + QString::number(shown.totalItems) + QStringLiteral(" รายการ"));
    clearFilters->setVisible(shown.filtered);
    paging->setVisible(shown.totalPages > 1);
    // The values are set even while the controls are hidden, so they are right as soon as a second
    // page makes them visible.
    paging->setValues(shown.page, shown.totalPages, shown.totalItems, shown.perPage);
    // Comes last, once the changes above have settled which face and controls are visible.
    addAnchor->place();
}

void Frame::show(const HolderPageState &state) const
{
    const HolderPageState::Face face = state.face();
    // The values go in by position and must follow the order of the fields in Shown. Any face but
    // rows counts as empty: the loading face gives loading and empty both true, which shows the
    // spinner, and the rows face gives both false.
    show(Shown { face == HolderPageState::Face::loading, state.error(), face != HolderPageState::Face::rows,
        state.isFiltered(), state.totalItems(), state.page(), state.totalPages(), state.perPage() });
}

void bind(const Frame &frame, HolderPageState &state, QWidget *page, const Actions &actions)
{
    // The lambdas keep this pointer and their own copies of the actions, so `frame` and `actions`
    // may be temporary, but the state must live as long as the connections. With `page` as context
    // they end when the page is destroyed.
    HolderPageState *list = &state;
    const auto run = actions.run;
    // Shared by the refresh button and the failure face's retry button, so both load the list in
    // the same way.
    const auto reload = [run, list] { run(list->load()); };
    QObject::connect(
        frame.filterButton, &QToolButton::clicked, page, [run, filter = actions.filter] { run(filter()); });
    QObject::connect(frame.reloadButton, &QToolButton::clicked, page, reload);
    QObject::connect(frame.clearFilters, &QPushButton::clicked, page, [run, list] { run(list->clearFilters()); });
    QObject::connect(
        frame.paging, &PaginationControls::pageChanged, page, [run, list](int shown) { run(list->changePage(shown)); });
    QObject::connect(frame.paging, &PaginationControls::itemsPerPageChanged, page,
        [run, list](int size) { run(list->changePerPage(size)); });
    QObject::connect(frame.faces.retry, &QPushButton::clicked, page, reload);
    // One starter serves both the empty notice's button and the floating one, so they open the
    // same form.
    const auto startCreate = [run, create = actions.create] { run(create()); };
    QObject::connect(frame.firstButton, &QPushButton::clicked, page, startCreate);
    QObject::connect(frame.addButton, &QPushButton::clicked, page, startCreate);
}

DetailFrame makeDetail(QWidget *page, const QString &name, const QString &title)
{
    DetailFrame frame;
    frame.scaffold = PageScaffold::fill(page, title);
    frame.edit = frame.scaffold->addAction(QStringLiteral("edit"), QStringLiteral("แก้ไข"));
    frame.edit->setObjectName(name + QStringLiteral("EditButton"));
    frame.remove = frame.scaffold->addAction(QStringLiteral("delete"), QStringLiteral("ลบ"));
    frame.remove->setObjectName(name + QStringLiteral("DeleteButton"));
    frame.stack = new QStackedWidget(frame.scaffold->body());
    // The spinner has to be page 0 and the scroll area page 1, as showBusy() selects them by
    // number. The first page added is also the current one, so a new detail shows the spinner
    // until showBusy(false).
    listpage::addSpinnerPage(frame.stack);
    auto *scroll = new QScrollArea(frame.stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    frame.content = new QWidget(scroll);
    frame.column = new QVBoxLayout(frame.content);
    frame.column->setSpacing(AppTheme::kGapLarge);
    scroll->setWidget(frame.content);
    frame.stack->addWidget(scroll);
    frame.scaffold->bodyLayout()->addWidget(frame.stack, 1);
    return frame;
}

// Ending the busy state also clears the column, so cards must be added after showBusy(false); any
// added before it would be lost. While busy, the old cards stay in place behind the spinner.
void DetailFrame::showBusy(bool busy) const
{
    stack->setCurrentIndex(busy ? 0 : 1);
    if (!busy)
        listpage::clearLayout(column);
}

// Cards appear in the order of the calls. The returned layout already holds the heading and the
// rule, so the caller's rows land beneath them; `card` is for a caller that needs the frame
// itself, for instance as a parent for those rows.
QVBoxLayout *DetailFrame::addCard(const QString &objectName, const QString &heading, QFrame **card) const
{
    auto *frame = new QFrame(content);
    frame->setObjectName(objectName);
    QVBoxLayout *rows = cardkit::column(frame, AppTheme::kGap);
    rows->addWidget(detailkit::line(heading, QStringLiteral("strong"), frame));
    rows->addWidget(rule(frame));
    column->addWidget(frame);
    if (card)
        *card = frame;
    return rows;
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    // The theme's hairline: a plain sunken frame line draws near-black across the card.
    AppTheme::setVariant(line, QStringLiteral("divider"));
    return line;
}

} // namespace recordlist
