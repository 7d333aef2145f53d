/*
 * Connects a resource drop-down, a month stepper and two toolbar buttons to a state object and
 * copies that state back into the widgets. Each control hands a task of m_state to start(), which
 * runs it detached and lets bookingdetails::showFailure deal with its result. The changed signal
 * then leads to refresh(), which sets the drop-down, the month label, the visible pages and the
 * month view from the state. The handlers set no widgets themselves, so what is on screen has one
 * source.
 */
#include "screens/bookings/resource_monthly_schedule_screen.h"

#include "core/clock.h"
#include "core/coro.h"
#include "icons/custom_icons.h"
#include "models/bookings/booking_texts.h"
#include "screens/bookings/booking_details.h"
#include "screens/bookings/resource_month_view.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ResourceMonthlyScheduleScreen");

} // namespace

// The state starts from the current date of core::Clock, the same clock that refresh() uses to
// mark today.
ResourceMonthlyScheduleScreen::ResourceMonthlyScheduleScreen(core::AppScope &, QWidget *parent)
    : QWidget(parent)
    , m_state(core::Clock::now().date())
{
    setObjectName(QStringLiteral("ResourceMonthlyScheduleScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("ตารางการจองรายเดือน"));
    listpage::addMenus(scaffold, this);
    QToolButton *thisMonth = scaffold->addAction(QStringLiteral("today"), QStringLiteral("เดือนนี้"));
    thisMonth->setObjectName(QStringLiteral("monthThisMonthButton"));
    connect(thisMonth, &QToolButton::clicked, this, [this] { start(m_state.thisMonth()); });
    QToolButton *refreshButton = scaffold->addAction(QStringLiteral("refresh"), QString());
    refreshButton->setObjectName(QStringLiteral("monthRefreshButton"));
    connect(refreshButton, &QToolButton::clicked, this, [this] { start(m_state.reload()); });

    m_stack = new QStackedWidget(scaffold->body());
    // The order of the pages counts, since refresh() selects them by number: 0 is the spinner, 1
    // the content added near the end.
    listpage::addSpinnerPage(m_stack);
    auto *content = new QWidget(m_stack);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);

    // The resource on the left two fifths, the month on the other three.
    auto *header = new QFrame(content);
    AppTheme::setVariant(header, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setSpacing(16);
    auto *resourceColumn = new QVBoxLayout;
    resourceColumn->setSpacing(4);
    resourceColumn->addWidget(detailkit::line(QStringLiteral("ทรัพยากร"), QStringLiteral("fieldLabel"), header));
    m_resources = new QComboBox(header);
    m_resources->setObjectName(QStringLiteral("monthResourceField"));
    resourceColumn->addWidget(m_resources);
    headerRow->addLayout(resourceColumn, 2);
    auto *monthBox = new QFrame(header);
    AppTheme::setVariant(monthBox, QStringLiteral("card"));
    auto *monthRow = new QHBoxLayout(monthBox);
    auto *previous = new QToolButton(monthBox);
    previous->setObjectName(QStringLiteral("monthPreviousButton"));
    previous->setToolTip(QStringLiteral("เดือนก่อนหน้า"));
    previous->setIcon(CustomIcons::materialIcon(QStringLiteral("chevron_left"), 24, QColor(AppTheme::kText)));
    AppTheme::setVariant(previous, QStringLiteral("icon"));
    m_monthLabel = detailkit::line(QString(), QStringLiteral("title"), monthBox);
    m_monthLabel->setObjectName(QStringLiteral("monthLabel"));
    m_monthLabel->setAlignment(Qt::AlignCenter);
    auto *next = new QToolButton(monthBox);
    next->setObjectName(QStringLiteral("monthNextButton"));
    next->setToolTip(QStringLiteral("เดือนถัดไป"));
    next->setIcon(CustomIcons::materialIcon(QStringLiteral("chevron_right"), 24, QColor(AppTheme::kText)));
    AppTheme::setVariant(next, QStringLiteral("icon"));
    monthRow->addWidget(previous);
    // The label takes all the spare width, which keeps the two arrows at the edges whatever the
    // length of the month's name.
    monthRow->addWidget(m_monthLabel, 1);
    monthRow->addWidget(next);
    headerRow->addWidget(monthBox, 3);
    column->addWidget(header);
    connect(previous, &QToolButton::clicked, this, [this] { start(m_state.stepMonth(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { start(m_state.stepMonth(1)); });
    // activated comes only from a choice by the user, not from setCurrentIndex(), so refresh()
    // cannot start a load through it. The index is a position in m_state.resources(), because
    // refresh() adds the names in that order; the range check covers a box that does not match the
    // list.
    connect(m_resources, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_state.resources().size())
            start(m_state.chooseResource(m_state.resources().at(index).id));
    });

    m_body = new QStackedWidget(content);
    QLabel *choose = detailkit::line(QStringLiteral("กรุณาเลือกทรัพยากร"), QStringLiteral("empty"), m_body);
    choose->setObjectName(QStringLiteral("monthChooseText"));
    choose->setAlignment(Qt::AlignCenter);
    // Page 0 of the body is this hint and page 1 the month, as refresh() expects.
    m_body->addWidget(choose);
    auto *scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the view follow the width of the viewport and grow to its minimum height. The seven
    // columns therefore always fit and only vertical scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view = new ResourceMonthView;
    // The view is created without a parent; the scroll area takes ownership here.
    scroll->setWidget(m_view);
    connect(m_view, &ResourceMonthView::bookingClicked, this, &ResourceMonthlyScheduleScreen::showDetails);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);
    m_stack->addWidget(content);
    scaffold->bodyLayout()->addWidget(m_stack, 1);

    // Comes after all the widgets exist, as refresh() uses every one of them. The connection
    // precedes open() so that its changes are seen, and the direct call draws the state before
    // anything has loaded.
    connect(&m_state, &ResourceMonthlyScheduleState::changed, this, &ResourceMonthlyScheduleScreen::refresh);
    refresh();
    start(m_state.open());
}

// Brings all the widgets in line with the state; it can be called at any time and starts no load.
void ResourceMonthlyScheduleScreen::refresh()
{
    const month::Loads &loads = m_state.loads();
    m_stack->setCurrentIndex(m_state.isLoadingResources() ? 0 : 1);
    // Refilling the box and setting its index would emit signals as if the selection had changed;
    // they stay blocked until this method returns.
    const QSignalBlocker quiet(m_resources);
    QStringList names;
    for (const Resource &resource : m_state.resources())
        names.append(resource.name);
    QStringList listed;
    for (int i = 0; i < m_resources->count(); ++i)
        listed.append(m_resources->itemText(i));
    // Rebuilds the items only when the names or their order differ, so stepping through the months
    // leaves the box alone. A new id under an unchanged name needs no rebuild, because the handler
    // looks up the id in m_state.
    if (listed != names) {
        m_resources->clear();
        m_resources->addItems(names);
    }
    // Set on every call, since clear() drops the selection; an index of -1 leaves the box without
    // a choice.
    m_resources->setCurrentIndex(m_state.chosenIndex());
    m_monthLabel->setText(ResourceMonthlyScheduleState::monthLabel(loads.chosen().month));
    m_body->setCurrentIndex(loads.chosen().resourceId ? 1 : 0);
    // The grid takes its month from shown(), whereas the label above takes it from chosen(). Keep
    // that in mind when changing either line, as the records must be laid out in the month they
    // belong to.
    m_view->show(loads.shown().month, loads.records(), core::Clock::now().date());
}

// Takes over the task by value and moves it on, because a click handler can neither await it nor
// keep it alive. QCoro tasks begin at once, so the load is already under way when it arrives here.
void ResourceMonthlyScheduleScreen::start(QCoro::Task<std::optional<QString>> load)
{
    core::runDetached(bookingdetails::showFailure(this, std::move(load)), kOwner);
}

void ResourceMonthlyScheduleScreen::showDetails(const Booking &booking)
{
    bookingdetails::show(this, booking, bookingtext::daySpan(booking));
}
