/*
 * Holds the choices of a booking form and turns them into one create or one change. A day, a start
 * and an end are chosen in turn, and the end wheel begins one step after the start. A save checks
 * the choices, joins day and times into instants and sends them through the booking provider. A
 * create that ended unclear keeps its request for the next save, until an answer settles it or a
 * resend leaves nothing kept. One flag keeps a save and a resend from running at the same time.
 */
#include "providers/bookings/booking_form_state.h"

#include "core/clock.h"

#include "providers/bookings/resource_time_steps.h"
#include "providers/settings/working_hours.h"
#include "providers/shared/kept_write_text.h"
#include "services/api/api_exceptions.h"

#include <QLocale>
#include <QPointer>

namespace {

TimeOfDay timeOfDayOf(const QDateTime &time)
{
    return TimeOfDay { time.time().hour(), time.time().minute() };
}

QDateTime localAt(QDate day, TimeOfDay time)
{
    return core::Clock::at(day, QTime(time.hour, time.minute));
}

} // namespace

BookingFormState::BookingFormState(SettingsProvider &settings, std::optional<Booking> booking, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_settings(settings)
    , m_booking(std::move(booking))
{
    // An edit starts from the booking's local day and times. A new form keeps the default status
    // and leaves the rest unset, which a save refuses until it is chosen.
    if (m_booking) {
        m_resourceId = m_booking->resourceId;
        m_status = m_booking->status;
        m_date = m_booking->localStart().date();
        m_start = timeOfDayOf(m_booking->localStart());
        m_end = timeOfDayOf(m_booking->localEnd());
    }
    // The resource list notifies on its own; passing that on lets a screen listen to this object
    // alone.
    connect(&m_resources, &ResourceProvider::changed, this, &BookingFormState::notifyListeners);
}

QCoro::Task<std::optional<QString>> BookingFormState::loadResources()
{
    try {
        co_await m_resources.fetchResources();
    } catch (...) {
        co_return QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
    }
    co_return std::nullopt;
}

void BookingFormState::chooseResource(qint64 id)
{
    m_resourceId = id;
    notifyListeners();
}

void BookingFormState::chooseStatus(const QString &status)
{
    m_status = status;
    notifyListeners();
}

void BookingFormState::chooseDate(QDate date)
{
    m_date = date;
    m_start.reset();
    m_end.reset();
    notifyListeners();
}

BookingFormState::Wheel BookingFormState::wheel(TimeOfDay initial, TimeOfDay lower, TimeOfDay upper) const
{
    Wheel w;
    w.lower = lower;
    w.upper = upper;
    // The precision is the step between offered times. The wheel opens at the offered time nearest
    // to the wanted one, so a held time that is off the current step still gets a place.
    w.times = ResourceTimeSteps::allowedTimes(lower, upper, m_settings.resourceWorkingHours().precision);
    w.selected = ResourceTimeSteps::nearestIndex(w.times, initial);
    return w;
}

BookingFormState::Wheel BookingFormState::startWheel() const
{
    const WorkingHours hours = m_settings.resourceWorkingHours();
    // Without a chosen start the wheel opens at the beginning of the working hours.
    return wheel(m_start.value_or(hours.start), hours.start, hours.end);
}

BookingFormState::Wheel BookingFormState::endWheel() const
{
    const WorkingHours hours = m_settings.resourceWorkingHours();
    // An end has no lower bound before a start is chosen, so the wheel comes back without times
    // and with selected at -1.
    if (!m_start)
        return Wheel {};
    // The earliest end is one step after the start: 9:30 is minute 570, a precision of 30 gives
    // 600, and 600 / 60 and 600 % 60 make 10:00.
    const int lowest = ResourceTimeSteps::minutesOfDay(*m_start) + hours.precision;
    const TimeOfDay lower { lowest / 60, lowest % 60 };
    return wheel(m_end.value_or(lower), lower, hours.end);
}

void BookingFormState::chooseStart(TimeOfDay time)
{
    m_start = time;
    // An end equal to the start is dropped too, as it would make an empty booking. With an end of
    // 10:00 (600), a start of 10:00 clears it and one of 9:45 (585) keeps it.
    if (m_end && ResourceTimeSteps::minutesOfDay(*m_end) <= ResourceTimeSteps::minutesOfDay(time))
        m_end.reset();
    notifyListeners();
}

void BookingFormState::chooseEnd(TimeOfDay time)
{
    // Not compared with the start here; the save does that on the joined instants.
    m_end = time;
    notifyListeners();
}

QString BookingFormState::timeText(TimeOfDay time)
{
    // Two digits each on a 24-hour clock: 9:05 reads "09:05" and half past two in the afternoon
    // "14:30".
    return QTime(time.hour, time.minute).toString(u"HH:mm");
}

QString BookingFormState::dateText(QDate date)
{
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QCoro::Task<Outcome> BookingFormState::save(QString customerName, QString customerPhone, QString notes)
{
    // A second press while a save or resend is out gets a default Outcome and sends nothing. The
    // checks after it stop at the first missing choice, so one message is given at a time.
    if (m_saving)
        co_return Outcome {};
    if (!m_resourceId)
        co_return Outcome { false, QStringLiteral("กรุณาเลือกทรัพยากร") };
    if (!m_date)
        co_return Outcome { false, QStringLiteral("กรุณาเลือกวันที่จอง") };
    if (!m_start || !m_end)
        co_return Outcome { false, QStringLiteral("กรุณาเลือกเวลาเริ่มต้นและเวลาสิ้นสุด") };
    // The customer goes only with a new booking: a change carries none.
    if (!isEditing() && customerName.isEmpty())
        co_return Outcome { false, QStringLiteral("กรุณากรอกชื่อลูกค้า") };
    const QDateTime start = localAt(*m_date, *m_start);
    const QDateTime end = localAt(*m_date, *m_end);
    if (end <= start)
        co_return Outcome { false, QStringLiteral("เวลาสิ้นสุดต้องมาหลังเวลาเริ่มต้น") };
    const QPointer<BookingFormState> alive(this);
    // Raised only after the last check, because the exits above return without lowering it.
    m_saving = true;
    notifyListeners();
    // Empty notes go as no value rather than as an empty text.
    const std::optional<QString> noted = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    Outcome outcome;
    std::exception_ptr thrown;
    try {
        if (m_booking) {
            const BookingUpdate update { m_resourceId, start, end, m_status, noted };
            co_await m_bookings.updateBooking(m_booking->id, update);
            outcome = Outcome { true, QStringLiteral("อัปเดตการจองสำเร็จ") };
        } else {
            // A locked form skips this and sends the stored request again, even if its fields have
            // changed since. A different body would count as another write and be refused while
            // the first one is kept.
            if (!isLocked()) {
                BookingCreateRequest request;
                request.resourceId = *m_resourceId;
                request.customerName = customerName;
                if (!customerPhone.isEmpty())
                    request.customerPhone = customerPhone;
                request.startTime = start;
                request.endTime = end;
                request.status = m_status;
                request.notes = noted;
                m_sentRequest = request;
            }
            const BookingCreateRequest sent = *m_sentRequest;
            co_await m_bookings.createKeptBooking(sent);
            outcome = Outcome { true, QStringLiteral("สร้างการจองสำเร็จ") };
        }
    } catch (...) {
        thrown = std::current_exception();
        // Read after the failure, so the text can name the write that is waiting now, which may
        // come from an earlier form.
        const std::optional<PendingWrite> kept = BookingProvider::keptBooking();
        outcome = Outcome { false,
            m_booking ? QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure()
                      : keptwrite::failureText(thrown, kept ? kept->awaitingText() : QString()) };
    }
    // The form may have been closed during the request; from here on its members are used again.
    if (!alive)
        co_return Outcome {};
    // A success leaves thrown empty and so unlocks the form. A failure that leaves the outcome
    // open locks it onto m_sentRequest.
    if (!m_booking)
        m_sentUnclear = thrown && keptwrite::leftOpen(thrown);
    m_saving = false;
    notifyListeners();
    co_return outcome;
}

QString BookingFormState::keptText() const
{
    const std::optional<PendingWrite> kept = m_booking ? std::nullopt : BookingProvider::keptBooking();
    return kept ? kept->awaitingText() : QString();
}

QCoro::Task<Outcome> BookingFormState::resendKept()
{
    // Taken before the resend, because the slot may be empty by the time the failure text needs
    // this write's description.
    const std::optional<PendingWrite> kept = BookingProvider::keptBooking();
    if (m_saving || m_booking || !kept)
        co_return Outcome {};
    const QPointer<BookingFormState> alive(this);
    m_saving = true;
    notifyListeners();
    Outcome outcome { true, QStringLiteral("สร้างการจองสำเร็จ") };
    try {
        co_await m_bookings.resendKeptBooking();
    } catch (...) {
        outcome = Outcome { false, keptwrite::failureText(std::current_exception(), kept->awaitingText()) };
    }
    if (!alive)
        co_return outcome;
    m_saving = false;
    // The form's own create was that write: settled, it no longer holds the form.
    if (!BookingProvider::keptBooking())
        m_sentUnclear = false;
    notifyListeners();
    co_return outcome;
}
