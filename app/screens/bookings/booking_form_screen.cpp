/*
 * Builds the form that creates or changes a booking and ties it to m_state. Choices of resource,
 * date, times and status go into m_state at once, and its changed signal runs refresh(), which
 * redraws the widgets from it. Name, phone and notes stay in their widgets until submit() reads
 * them. The pickers open in order: a date enables the start, and a start enables the end. Loading,
 * picking, resending and saving run as detached coroutines that check a QPointer before using the
 * screen after a wait.
 */
#include "screens/bookings/booking_form_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/shared/kept_write_text.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/form_rows.h"
#include "widgets/kept_write_banner.h"
#include "widgets/page_scaffold.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Handed to runDetached() with each coroutine this screen starts without awaiting it.
const QString kOwner = QStringLiteral("BookingFormScreen");

const QList<std::pair<QString, QString>> &bookingFormStatuses()
{
    // The first of each pair is the label shown, the second the value m_state holds and findData()
    // looks up. The order here is the order in the box.
    static const QList<std::pair<QString, QString>> statuses { { QStringLiteral("รอยืนยัน"), QStringLiteral("pending") },
        { QStringLiteral("ยืนยัน"), QStringLiteral("confirmed") },
        { QStringLiteral("เสร็จสิ้น"), QStringLiteral("completed") },
        { QStringLiteral("ยกเลิก"), QStringLiteral("cancelled") },
        { QStringLiteral("ไม่มา"), QStringLiteral("no_show") } };
    return statuses;
}

// Sets no text: refresh() writes the chosen value or the prompt into the box.
QPushButton *pickerBox(const QString &icon, const QString &name, QWidget *parent)
{
    auto *box = new QPushButton(parent);
    box->setObjectName(name);
    AppTheme::setVariant(box, QStringLiteral("secondary"));
    box->setIcon(CustomIcons::materialIcon(icon, AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    return box;
}

} // namespace

BookingFormScreen::BookingFormScreen(core::AppScope &scope, std::optional<Booking> booking, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<SettingsProvider>(), std::move(booking))
{
    setObjectName(QStringLiteral("BookingFormScreen"));
    PageScaffold *scaffold = PageScaffold::fill(
        this, m_state.isEditing() ? QStringLiteral("แก้ไขการจอง") : QStringLiteral("สร้างการจองใหม่"));
    // A new booking kept awaiting the server's answer is settled before another is made.
    m_kept = new KeptWriteBanner(QStringLiteral("booking"), scaffold->body());
    connect(m_kept, &KeptWriteBanner::resendRequested, this, [this] { core::runDetached(resendKept(), kOwner); });
    scaffold->bodyLayout()->addWidget(m_kept);
    const PageScaffold::Column column = scaffold->addScrollingColumn(1);
    QWidget *content = column.content;
    // The `booking` parameter has been moved from, so the fields are filled from the state's
    // booking, which is empty for a new one.
    const std::optional<Booking> &held = m_state.booking();

    formrows::addLabel(column.layout, QStringLiteral("เลือกทรัพยากร *"), content);
    m_resource = new QComboBox(content);
    m_resource->setObjectName(QStringLiteral("bookingResourceField"));
    // QComboBox sends activated only for a user's choice. The setCurrentIndex() calls in refresh()
    // do not set it off, so state and box cannot drive each other in a loop.
    connect(m_resource, &QComboBox::activated, this,
        [this](int index) { m_state.chooseResource(m_resource->itemData(index).toLongLong()); });
    column.layout->addWidget(m_resource);

    // The customer is a new booking's: a change does not send it.
    const QString nameLabel = m_state.isEditing() ? QStringLiteral("ชื่อลูกค้า") : QStringLiteral("ชื่อลูกค้า *");
    formrows::addLabel(column.layout, nameLabel, content);
    m_name = new QLineEdit(held && held->customer ? held->customer->name : QString(), content);
    m_name->setObjectName(QStringLiteral("bookingCustomerNameField"));
    m_name->setReadOnly(m_state.isEditing());
    column.layout->addWidget(m_name);
    formrows::addLabel(column.layout, QStringLiteral("เบอร์โทรศัพท์"), content);
    m_phone = new QLineEdit(held && held->customer ? held->customer->phone.value_or(QString()) : QString(), content);
    m_phone->setObjectName(QStringLiteral("bookingCustomerPhoneField"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->setReadOnly(m_state.isEditing());
    column.layout->addWidget(m_phone);

    m_date = pickerBox(QStringLiteral("calendar_today"), QStringLiteral("bookingDateBox"), content);
    connect(m_date, &QPushButton::clicked, this, [this] { core::runDetached(pickDate(), kOwner); });
    column.layout->addWidget(m_date);
    m_start = pickerBox(QStringLiteral("access_time"), QStringLiteral("bookingStartBox"), content);
    connect(m_start, &QPushButton::clicked, this, [this] { core::runDetached(pickStart(), kOwner); });
    column.layout->addWidget(m_start);
    m_end = pickerBox(QStringLiteral("access_time"), QStringLiteral("bookingEndBox"), content);
    connect(m_end, &QPushButton::clicked, this, [this] { core::runDetached(pickEnd(), kOwner); });
    column.layout->addWidget(m_end);

    formrows::addLabel(column.layout, QStringLiteral("สถานะ"), content);
    m_status = new QComboBox(content);
    m_status->setObjectName(QStringLiteral("bookingStatusField"));
    for (const auto &[label, value] : bookingFormStatuses())
        m_status->addItem(label, value);
    // A booking may carry a status outside the fixed list. It is added with its raw value as the
    // label, since findData() would otherwise give -1 and refresh() would show an empty box.
    if (m_status->findData(m_state.status()) < 0)
        m_status->addItem(m_state.status(), m_state.status());
    connect(m_status, &QComboBox::activated, this,
        [this](int index) { m_state.chooseStatus(m_status->itemData(index).toString()); });
    column.layout->addWidget(m_status);

    formrows::addLabel(column.layout, QStringLiteral("หมายเหตุ"), content);
    m_notes = formrows::notesBox(
        held ? held->notes.value_or(QString()) : QString(), QStringLiteral("bookingNotesField"), content);
    column.layout->addWidget(m_notes);

    m_save = formrows::saveButton(QStringLiteral("bookingSaveButton"), content);
    connect(m_save, &QPushButton::clicked, this, [this] { core::runDetached(submit(), kOwner); });
    column.layout->addWidget(m_save);
    column.layout->addStretch(1);

    // Connected before the resources are asked for, so that no change is missed. The direct
    // refresh() gives the boxes their first texts, as no signal has come yet.
    connect(&m_state, &BookingFormState::changed, this, &BookingFormScreen::refresh);
    refresh();
    core::runDetached(loadResources(), kOwner);
}

BookingFormScreen::~BookingFormScreen() = default;

QCoro::Task<void> BookingFormScreen::loadResources()
{
    const QPointer<BookingFormScreen> alive(this);
    const std::optional<QString> failure = co_await m_state.loadResources();
    // No text means the load went well; the resources themselves reach the box through refresh().
    if (alive && failure)
        core::showSnack(this, *failure, core::SnackKind::Error);
}

void BookingFormScreen::refresh()
{
    m_kept->show(m_state.keptText(), m_state.isSaving());
    const QList<Resource> &resources = m_state.resources();
    // refresh() runs at each change of the state, so the box is refilled only when its count
    // differs from the list's, as when the resources arrive.
    if (m_resource->count() != resources.size()) {
        m_resource->clear();
        for (const Resource &resource : resources)
            m_resource->addItem(resource.name, resource.id);
    }
    // Set after the refill, because clear() drops the selection. Index -1 shows no choice, both
    // when none is made and when the chosen id is not among the resources.
    m_resource->setCurrentIndex(m_state.resourceId() ? m_resource->findData(*m_state.resourceId()) : -1);
    m_status->setCurrentIndex(m_status->findData(m_state.status()));
    const std::optional<QDate> &date = m_state.date();
    m_date->setText(date ? BookingFormState::dateText(*date) : QStringLiteral("เลือกวันที่จอง *"));
    // The start can be picked only once a date is chosen.
    m_start->setEnabled(date.has_value());
    m_start->setText(
        m_state.startTime() ? BookingFormState::timeText(*m_state.startTime()) : QStringLiteral("เลือกเวลาเริ่มต้น *"));
    // The end needs both a date and a start time.
    m_end->setEnabled(date && m_state.startTime());
    m_end->setText(
        m_state.endTime() ? BookingFormState::timeText(*m_state.endTime()) : QStringLiteral("เลือกเวลาสิ้นสุด *"));
    formrows::showSaving(
        m_save, m_state.isSaving(), m_state.isEditing() ? QStringLiteral("อัปเดต") : QStringLiteral("สร้าง"));
    // A new booking whose save was not answered is sent again as it was: its fields stay as they are.
    const bool locked = m_state.isLocked();
    // The explicit list type is needed because the fields are pointers to different widget
    // classes.
    for (QWidget *field : std::initializer_list<QWidget *> { m_resource, m_name, m_phone, m_date, m_status, m_notes })
        field->setEnabled(!locked);
    // Start and end are only switched off here, after the rules above have run. Setting them to
    // !locked with the other fields would enable them on an unlocked form that has no date yet.
    if (locked) {
        m_start->setEnabled(false);
        m_end->setEnabled(false);
    }
}

QCoro::Task<void> BookingFormScreen::pickDate()
{
    const QPointer<BookingFormScreen> alive(this);
    // Read once so that both limits rest on the same day. If today is 10 March, the picker gets 9
    // March to 8 June as its range.
    const QDate today = core::Clock::today();
    const std::optional<QDate> day
        = co_await DatePickerDialog::pick(this, m_state.date().value_or(today), today.addDays(-1), today.addDays(90));
    // An empty `day` leaves the date in the state as it was.
    if (alive && day)
        m_state.chooseDate(*day);
}

QCoro::Task<std::optional<TimeOfDay>> BookingFormScreen::askTime(BookingFormState::Wheel wheel)
{
    // With no time to offer, no dialog opens, and the caller treats the result like a dismissed
    // one.
    if (wheel.times.isEmpty())
        co_return std::nullopt;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("bookingTimeWheel"));
    dialog->setMinimumWidth(360);
    // A local of the coroutine, so the frame object lasts until the dialog has been answered.
    core::DialogFrame frame(dialog, QStringLiteral("เลือกเวลา"));
    frame.column()->addWidget(detailkit::plain(QStringLiteral("เวลาทำการ: ") + BookingFormState::timeText(wheel.lower)
            + QStringLiteral(" - ") + BookingFormState::timeText(wheel.upper),
        QStringLiteral("caption"), dialog));
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("bookingTimeList"));
    list->setFixedHeight(200);
    for (const TimeOfDay &time : wheel.times)
        list->addItem(BookingFormState::timeText(time));
    // The rows were added in the order of wheel.times, so the same index serves for the list and
    // for the times.
    list->setCurrentRow(int(wheel.selected));
    frame.column()->addWidget(list);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("bookingTimeCancel"));
    QPushButton *ok = frame.addAction(QStringLiteral("ตกลง"), QStringLiteral("bookingTimeOk"));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    const QList<TimeOfDay> times = wheel.times;
    // The list belongs to the dialog and may be destroyed before `read` is called; the lambda
    // therefore holds a guarded pointer and its own copy of the times.
    const QPointer<QListWidget> held(list);
    const std::function<std::optional<TimeOfDay>()> read = [held, times]() -> std::optional<TimeOfDay> {
        // currentRow() is -1 when no row is current, so the range is tested at both ends before
        // the times are indexed.
        if (!held || held->currentRow() < 0 || held->currentRow() >= times.size())
            return std::nullopt;
        return times.at(held->currentRow());
    };
    // Awaited here and not returned as a task, which keeps `frame` and `read` alive while the
    // dialog is open.
    co_return co_await core::askDialog<TimeOfDay>(dialog, read);
}

QCoro::Task<void> BookingFormScreen::pickStart()
{
    const QPointer<BookingFormScreen> alive(this);
    // The wheel is made at the press, so it follows the state as it is then.
    const std::optional<TimeOfDay> time = co_await askTime(m_state.startWheel());
    if (alive && time)
        m_state.chooseStart(*time);
}

QCoro::Task<void> BookingFormScreen::pickEnd()
{
    const QPointer<BookingFormScreen> alive(this);
    // Same course as pickStart(), with the wheel for the end; a dismissed dialog or a closed
    // screen changes nothing.
    const std::optional<TimeOfDay> time = co_await askTime(m_state.endWheel());
    if (alive && time)
        m_state.chooseEnd(*time);
}

QCoro::Task<void> BookingFormScreen::resendKept()
{
    const QPointer<BookingFormScreen> alive(this);
    const Outcome outcome = co_await m_state.resendKept();
    // An empty message shows nothing. Otherwise success is tested first, then a message saying the
    // answer is still awaited, which is a warning; what remains is an error.
    if (alive && !outcome.message.isEmpty())
        core::showSnack(this, outcome.message,
            outcome.ok                                   ? core::SnackKind::Success
                : keptwrite::isAwaiting(outcome.message) ? core::SnackKind::Warning
                                                         : core::SnackKind::Error);
}

QCoro::Task<void> BookingFormScreen::submit()
{
    const QPointer<BookingFormScreen> alive(this);
    // The three texts are read at the press, before the coroutine first waits, so later typing
    // does not alter what is saved. The other values are already in m_state.
    const Outcome outcome = co_await m_state.save(m_name->text(), m_phone->text(), m_notes->toPlainText());
    // m_state is a member and goes with the screen, so after the wait only the local `outcome` is
    // read, and the screen only if it still lives.
    if (alive)
        formrows::tellSaved(this, outcome.ok, outcome.message);
}
