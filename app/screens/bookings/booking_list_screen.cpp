/*
 * Shows the bookings held by BookingListState and turns presses into coroutines on that state. Its
 * changed signal runs refresh(), which sets the date button, the status chips and the cards from
 * the state, so the press handlers do not touch those widgets themselves. Handlers start their
 * coroutine through core::runDetached, because a Qt slot cannot wait for one. A coroutine that
 * waits on a dialog, a route or the server holds a QPointer to the screen and tests it before
 * using a member again, since the screen can be destroyed during the wait.
 */
#include "screens/bookings/booking_list_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "screens/bookings/booking_card_list.h"
#include "screens/bookings/booking_form_screen.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tag_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("BookingListScreen");

// Picks the tone of a status badge. The match is exact and case-sensitive: "confirmed" gives
// "success", while "Confirmed" or a status not listed here falls through to "neutral", so a badge
// can be drawn for any text.
QString bookingTone(const QString &status)
{
    if (status == u"pending")
        return QStringLiteral("warning");
    if (status == u"confirmed")
        return QStringLiteral("success");
    if (status == u"completed")
        return QStringLiteral("primary");
    if (status == u"cancelled")
        return QStringLiteral("error");
    return QStringLiteral("neutral");
}

// Adds one label and value row to a card's details. The fixed label width makes the values of
// successive rows start at the same x, and the stretch of 1 gives the value the remaining width.
// Top alignment keeps the label at the first line of a taller value.
void addDetail(QVBoxLayout *column, const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    QLabel *name = detailkit::plain(label, QStringLiteral("fieldLabel"), parent);
    name->setFixedWidth(100);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(detailkit::plain(value, QString(), parent), 1);
    column->addLayout(row);
}

} // namespace

// Builds the page, then wires it to the state, then starts the first load. m_list has to exist
// before refresh() runs, because refresh() dereferences it without a check.
BookingListScreen::BookingListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("BookingListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการการจอง"));
    listpage::addMenus(scaffold, this);
    QVBoxLayout *body = scaffold->bodyLayout();

    auto *dateRow = new QHBoxLayout;
    m_dateBox = new QPushButton(scaffold->body());
    m_dateBox->setObjectName(QStringLiteral("bookingDateFilter"));
    AppTheme::setVariant(m_dateBox, QStringLiteral("secondary"));
    m_dateBox->setIcon(CustomIcons::materialIcon(
        QStringLiteral("calendar_today"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    connect(m_dateBox, &QPushButton::clicked, this, [this] { core::runDetached(pickDate(), kOwner); });
    dateRow->addWidget(m_dateBox, 1);
    m_clearDate = new QToolButton(scaffold->body());
    m_clearDate->setObjectName(QStringLiteral("bookingDateClear"));
    AppTheme::setVariant(m_clearDate, QStringLiteral("icon"));
    m_clearDate->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    // No date means no day filter, which is also the case in which refresh() hides this button.
    connect(
        m_clearDate, &QToolButton::clicked, this, [this] { core::runDetached(m_state.setDate(std::nullopt), kOwner); });
    dateRow->addWidget(m_clearDate);
    body->addLayout(dateRow);

    // The chip without a value stands for all statuses; the other values are the same strings that
    // bookingTone() matches, so a new status needs an entry in both places. The last callback
    // passes no booking, which opens the form for a new one.
    m_list = std::make_unique<bookinglook::CardList>(
        scaffold, this,
        bookinglook::CardListLook { QStringLiteral("bookingStatusChip"),
            { { QStringLiteral("ทั้งหมด"), std::nullopt }, { QStringLiteral("รอยืนยัน"), QStringLiteral("pending") },
                { QStringLiteral("ยืนยัน"), QStringLiteral("confirmed") },
                { QStringLiteral("เสร็จสิ้น"), QStringLiteral("completed") },
                { QStringLiteral("ยกเลิก"), QStringLiteral("cancelled") } },
            listpage::StateTexts { QStringLiteral("bookingList"), {}, QStringLiteral("ลองใหม่"), QStringLiteral("event"),
                QStringLiteral("ไม่มีการจอง") },
            QStringLiteral("สร้างการจอง"), QStringLiteral("bookingAddButton") },
        [this](std::optional<QString> status) { core::runDetached(m_state.pressStatus(status), kOwner); },
        [this] { core::runDetached(openForm(std::nullopt), kOwner); });
    m_list->faces().retry->hide();

    // Connected before the load starts, so that changes made during it reach the page. The direct
    // refresh() is needed because the date button has no text until then.
    connect(&m_state, &BookingListState::changed, this, &BookingListScreen::refresh);
    refresh();
    core::runDetached(m_state.load(), kOwner);
}

// Defined here and not in the header, where CardList is only declared: the unique_ptr needs the
// full type to delete it.
BookingListScreen::~BookingListScreen() = default;

void BookingListScreen::refresh()
{
    m_list->show(m_state.face(), m_state.bookings().error(), m_state.statusFilter());
    const std::optional<QDate> &date = m_state.dateFilter();
    // Without a chosen date the button shows a prompt in its place and the clear button
    // disappears.
    m_dateBox->setText(date ? BookingListState::thaiDate(*date) : QStringLiteral("เลือกวันที่"));
    m_clearDate->setVisible(date.has_value());
    m_list->showCards(
        m_state.bookings().bookings(), m_shown, [this](const Booking &booking) { return makeCard(booking); });
}

// Builds one card: a summary that stays visible and a details block that starts hidden. A booking
// without a customer gets the walk-in text as its name, and one without a resource gets a dash, so
// neither optional is read when empty.
QFrame *BookingListScreen::makeCard(const Booking &booking)
{
    const QString customer = booking.customer ? booking.customer->name : QStringLiteral("ลูกค้าเดิน");
    const QString resource = booking.resource ? booking.resource->name : QStringLiteral("-");
    auto *leading = new QLabel;
    leading->setPixmap(CustomIcons::materialIcon(QStringLiteral("event"), 32, QColor(AppTheme::kPrimary)));
    const listpage::CardRow card = listpage::makeCardRow(
        nullptr, QStringLiteral("bookingCard"), leading, customer, QStringLiteral("bookingCardName"));
    card.texts->addWidget(detailkit::plain(resource, QStringLiteral("caption"), card.card));
    QLabel *span = detailkit::plain(BookingListState::timeText(booking.startTime) + QStringLiteral(" - ")
            + BookingListState::timeText(booking.endTime),
        QStringLiteral("caption"), card.card);
    span->setObjectName(QStringLiteral("bookingCardSpan"));
    card.texts->addWidget(span);
    QLabel *badge = tagkit::tag(BookingListState::statusLabel(booking.status), bookingTone(booking.status), card.card);
    badge->setObjectName(QStringLiteral("bookingCardStatus"));
    card.row->addWidget(badge, 0, Qt::AlignTop);

    auto *details = new QWidget(card.card);
    details->setObjectName(QStringLiteral("bookingCardDetails"));
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, AppTheme::kGap, 0, 0);
    addDetail(column, QStringLiteral("เลขที่การจอง"), booking.bookingNumber, details);
    addDetail(column, QStringLiteral("ลูกค้า"), customer, details);
    // The customer is tested before the phone, as a walk-in booking has no customer to read.
    // Without a number the row is left out.
    if (booking.customer && booking.customer->phone)
        addDetail(column, QStringLiteral("เบอร์โทร"), *booking.customer->phone, details);
    addDetail(column, QStringLiteral("ทรัพยากร"), resource, details);
    // The length stays in minutes however long it is: 90 shows as 90 minutes, not as an hour and a
    // half.
    addDetail(
        column, QStringLiteral("ระยะเวลา"), QString::number(booking.durationMinutes) + QStringLiteral(" นาที"), details);
    if (booking.notes && !booking.notes->isEmpty())
        addDetail(column, QStringLiteral("หมายเหตุ"), *booking.notes, details);
    auto *buttons = new QHBoxLayout;
    if (BookingListState::canEdit(booking)) {
        auto *edit = new QPushButton(QStringLiteral("แก้ไข"), details);
        edit->setObjectName(QStringLiteral("bookingEditButton"));
        AppTheme::setVariant(edit, QStringLiteral("text"));
        // The click comes long after this call, when the reference may no longer be valid, so the
        // lambda keeps its own copy. The form therefore opens with the booking as it was when the
        // card was built.
        const Booking held = booking;
        connect(edit, &QPushButton::clicked, this, [this, held] { core::runDetached(openForm(held), kOwner); });
        buttons->addWidget(edit);
    }
    if (BookingListState::canCancel(booking)) {
        auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), details);
        cancel->setObjectName(QStringLiteral("bookingCancelButton"));
        AppTheme::setVariant(cancel, QStringLiteral("danger-outlined"));
        // Cancelling needs just the id, so the lambda holds that instead of a whole booking.
        const qint64 id = booking.id;
        connect(cancel, &QPushButton::clicked, this, [this, id] { core::runDetached(cancelBooking(id), kOwner); });
        buttons->addWidget(cancel);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    card.texts->addWidget(details);
    // Hidden explicitly, so that showing the card does not show the details with it. This matches
    // the expand button, which starts unchecked.
    details->hide();

    auto *expand = new QToolButton(card.card);
    expand->setObjectName(QStringLiteral("bookingCardExpand"));
    AppTheme::setVariant(expand, QStringLiteral("icon"));
    expand->setCheckable(true);
    expand->setIcon(
        CustomIcons::materialIcon(QStringLiteral("expand_more"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    // toggled carries the new checked state, which setVisible takes as it is: checked opens the
    // details, unchecked closes them. The button must stay checkable, or the signal would not
    // fire.
    connect(expand, &QToolButton::toggled, details, &QWidget::setVisible);
    card.row->addWidget(expand, 0, Qt::AlignTop);
    return card.card;
}

// Lets the user pick a day up to 90 days either side of today, starting at the current filter or
// at today. With today at 10 June the range runs from 12 March to 8 September. Closing the dialog
// without a day leaves the filter as it was.
QCoro::Task<void> BookingListScreen::pickDate()
{
    const QPointer<BookingListScreen> alive(this);
    const QDate today = core::Clock::today();
    const std::optional<QDate> day = co_await DatePickerDialog::pick(
        this, m_state.dateFilter().value_or(today), today.addDays(-90), today.addDays(90));
    // The screen is tested first because m_state is its member and goes with it.
    if (alive && day)
        co_await m_state.setDate(*day);
}

// Opens the form for a new booking, or for the given one. The booking is taken by value so that it
// lives in the coroutine and does not depend on the caller. Without a navigator above this widget
// nothing happens.
QCoro::Task<void> BookingListScreen::openForm(std::optional<Booking> booking)
{
    const QPointer<BookingListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    // An empty result converts to false, so leaving the form without a value does not load the
    // list again.
    const QVariant saved = co_await nav->pushForResult(new BookingFormScreen(m_scope, std::move(booking)),
        core::RouteSettings { QStringLiteral("/booking-form"), {} });
    // A change is shown as the server keeps it, so the list loads again after either.
    if (alive && saved.toBool())
        co_await m_state.load();
}

// Asks first, and sends the cancellation only after a yes. Both waits are followed by their own
// check of the screen, since it can go away during either.
QCoro::Task<void> BookingListScreen::cancelBooking(qint64 id)
{
    const QPointer<BookingListScreen> alive(this);
    const questionkit::Question question = questionkit::confirmQuestion(QStringLiteral("bookingCancelQuestion"),
        QStringLiteral("ยืนยันการยกเลิก"), QStringLiteral("คุณแน่ใจหรือไม่ที่จะยกเลิกการจองนี้?"), QStringLiteral("ยกเลิก"));
    const bool confirmed = co_await questionkit::ask(this, question);
    if (!alive || !confirmed)
        co_return;
    const Outcome outcome = co_await m_state.cancel(id);
    // Success and failure both show the state's message; only the kind of snack differs.
    if (alive)
        core::showSnack(this, outcome.message, outcome.ok ? core::SnackKind::Success : core::SnackKind::Error);
}
