/*
 * Shows one day's bookings on a scrollable timeline under a summary of counts and working hours.
 * Both the day's state and the settings provider trigger refresh(), which fills the labels, picks
 * the page and hands resources, bookings and working span to the view. Loads started by reload()
 * or pickDate() pass through run(), which lets bookingdetails::showFailure deal with their result.
 * In the other direction the scroll area keeps telling the view which part of it is visible.
 */
#include "screens/bookings/resource_timeline_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "icons/custom_icons.h"
#include "models/bookings/booking_texts.h"
#include "providers/settings/settings_provider.h"
#include "screens/bookings/booking_details.h"
#include "screens/bookings/resource_timeline_view.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/empty_page.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ResourceTimelineScreen");

// An icon, the value in bold in the item's colour, and the label small and grey.
QLabel *addSummaryItem(
    QHBoxLayout *row, QWidget *parent, const QString &icon, const QString &label, QRgb colour, const QString &name)
{
    auto *item = new QVBoxLayout;
    auto *picture = new QLabel(parent);
    picture->setPixmap(CustomIcons::materialIcon(icon, 24, QColor(colour)));
    picture->setAlignment(Qt::AlignCenter);
    // Starts empty; the caller keeps the returned label and refresh() writes the value into it.
    QLabel *value = detailkit::strong(QString(), colour, parent);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    QLabel *caption = detailkit::plain(label, QStringLiteral("caption"), parent);
    caption->setAlignment(Qt::AlignCenter);
    item->addWidget(picture);
    item->addWidget(value);
    item->addWidget(caption);
    // The same stretch for each item gives them equal shares of the row.
    row->addLayout(item, 1);
    return value;
}

// Pads both parts to two digits, so 9:05 becomes "09:05". Values outside a day's range, such as
// hour 24, make an invalid QTime and give an empty text.
QString timeOfDayText(TimeOfDay time)
{
    return QTime(time.hour, time.minute).toString(u"HH:mm");
}

} // namespace

// The settings are kept as a reference taken from the scope, so the provider has to outlive this
// screen.
ResourceTimelineScreen::ResourceTimelineScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_settings(scope.get<SettingsProvider>())
    , m_state(core::Clock::today())
{
    setObjectName(QStringLiteral("ResourceTimelineScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายงานการจองทรัพยากร"));
    listpage::addMenus(scaffold, this);
    m_dateButton = scaffold->addAction(QStringLiteral("calendar_today"), QStringLiteral("เลือกวันที่"));
    m_dateButton->setObjectName(QStringLiteral("timelineDateButton"));
    m_dateButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_dateButton, &QToolButton::clicked, this, [this] { core::runDetached(pickDate(), kOwner); });
    QToolButton *refreshButton = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    refreshButton->setObjectName(QStringLiteral("timelineRefreshButton"));
    connect(refreshButton, &QToolButton::clicked, this, [this] { core::runDetached(reload(), kOwner); });

    m_stack = new QStackedWidget(scaffold->body());
    // The pages are numbered in the order they are added, and refresh() relies on it: 0 spinner, 1
    // no resources, 2 summary and timeline.
    listpage::addSpinnerPage(m_stack);
    QWidget *empty = emptypage::make(QStringLiteral("inventory_2"),
        QStringLiteral("ไม่พบทรัพยากร\nกรุณาเพิ่มทรัพยากรก่อนใช้งาน"), QString(), QStringLiteral("timelineEmptyText"), m_stack)
                         .page;
    m_stack->addWidget(empty);

    auto *content = new QWidget(m_stack);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *summary = new QFrame(content);
    AppTheme::setVariant(summary, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *summaryRow = new QHBoxLayout(summary);
    m_resourceCount = addSummaryItem(summaryRow, summary, QStringLiteral("business"), QStringLiteral("ทรัพยากร"),
        AppTheme::kPrimary, QStringLiteral("timelineResourceCount"));
    m_bookingCount = addSummaryItem(summaryRow, summary, QStringLiteral("event"), QStringLiteral("การจอง"),
        AppTheme::kAccentGreen, QStringLiteral("timelineBookingCount"));
    m_hours = addSummaryItem(summaryRow, summary, QStringLiteral("access_time"), QStringLiteral("เวลาทำการ"),
        AppTheme::kAccentOrange, QStringLiteral("timelineWorkingHours"));
    column->addWidget(summary);
    auto *scroll = new QScrollArea(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFrameShape(QFrame::NoFrame);
    m_view = new ResourceTimelineView;
    // The scroll area is not told to resize its widget, so the view keeps its own size and can be
    // scrolled both ways. Ownership passes to the scroll area here.
    scroll->setWidget(m_view);
    // Reports the visible rectangle in the view's own coordinates: scrolled 300 right and 40 down
    // in an 800 x 500 viewport, it is QRect(300, 40, 800, 500).
    const auto follow = [this, scroll] {
        m_view->setVisiblePart(
            QRect(QPoint(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value()),
                scroll->viewport()->size()));
    };
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    // The range changes when the view or the viewport gets another size, while the scroll value
    // may stay the same; listening to valueChanged alone would leave the view with an outdated
    // rectangle.
    connect(scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, follow);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, follow);
    connect(m_view, &ResourceTimelineView::bookingClicked, this, &ResourceTimelineScreen::showDetails);
    column->addWidget(scroll, 1);
    m_stack->addWidget(content);
    scaffold->bodyLayout()->addWidget(m_stack, 1);

    connect(&m_state, &ResourceTimelineState::changed, this, &ResourceTimelineScreen::refresh);
    // Working hours can be changed elsewhere while this screen is open; they need a redraw but no
    // new load.
    connect(&m_settings, &SettingsProvider::changed, this, &ResourceTimelineScreen::refresh);
    // Shows the initial state, then starts the first load once the signals are connected and the
    // widgets exist.
    refresh();
    core::runDetached(reload(), kOwner);
}

// Gives the working hours as minutes after midnight: 08:30 to 17:00 becomes 510 to 1020.
timeline::WorkingSpan ResourceTimelineScreen::span() const
{
    const TimeOfDay start = m_settings.resourceWorkingStartTime();
    const TimeOfDay end = m_settings.resourceWorkingEndTime();
    return { start.hour * 60 + start.minute, end.hour * 60 + end.minute };
}

// Copies the state and the settings into the widgets. It starts no load, so both changed signals
// can be connected to it directly.
void ResourceTimelineScreen::refresh()
{
    const timeline::DayLoads &day = m_state.day();
    m_dateButton->setText(day.chosenDay().toString(u"dd/MM/yyyy"));
    // Loading is tested before emptiness, so the page asking for resources does not appear while
    // the answer is still awaited.
    m_stack->setCurrentIndex(day.isLoading() ? 0 : day.resources().isEmpty() ? 1 : 2);
    m_resourceCount->setText(QString::number(day.resources().size()));
    m_bookingCount->setText(QString::number(day.bookings().size()));
    m_hours->setText(timeOfDayText(m_settings.resourceWorkingStartTime()) + QStringLiteral(" - ")
        + timeOfDayText(m_settings.resourceWorkingEndTime()));
    m_view->show(day.resources(), day.bookings(), span());
}

// A plain function that passes on the task of showFailure, not a coroutine of its own; the caller
// has to await the result or run it detached.
QCoro::Task<void> ResourceTimelineScreen::run(QCoro::Task<std::optional<QString>> load)
{
    return bookingdetails::showFailure(this, std::move(load));
}

QCoro::Task<void> ResourceTimelineScreen::reload()
{
    return run(m_state.load());
}

// Lets the user pick a day up to 365 days before or after today and loads it. A dismissed dialog
// gives no day and changes nothing.
QCoro::Task<void> ResourceTimelineScreen::pickDate()
{
    const QPointer<ResourceTimelineScreen> alive(this);
    const QDate today = core::Clock::today();
    // Read before the dialog opens, so the answer is compared with the day the dialog started
    // from.
    const QDate chosen = m_state.day().chosenDay();
    const std::optional<QDate> day
        = co_await DatePickerDialog::pick(this, chosen, today.addDays(-365), today.addDays(365));
    // The day first shown is the moment the screen opened, so even today picked first reloads.
    if (!alive || !day || (m_dayPicked && *day == chosen))
        co_return;
    // From now on picking the day already chosen is ignored. Opened on 10 May, a first pick of 10
    // May loads again, a second one does nothing.
    m_dayPicked = true;
    co_await run(m_state.choose(*day));
}

void ResourceTimelineScreen::showDetails(const Booking &booking)
{
    bookingdetails::show(this, booking, bookingtext::span(booking));
}
