#pragma once
// What the booking form decides: the resources it offers (its own ResourceProvider, a page of
// 100), the day and the start and end times chosen in order (a new day clears both times, a
// start at or after the end clears the end), the time wheels' allowed times from the shop's
// working hours, the checks of a save and the create or change it sends through its own
// BookingProvider. A booking is placed and edited in local time, so one saved untouched keeps its
// instants. In a change the customer is not sent (and not required); cleared notes are sent as
// null. Owned by its screen.
#include "core/change_notifier.h"
#include "providers/bookings/booking_provider.h"
#include "providers/bookings/resource_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class BookingFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookingFormState)

public:
    // What a time wheel offers: the allowed times, the one it opens at, and its bounds.
    struct Wheel
    {
        QList<TimeOfDay> times;
        qsizetype selected = -1;
        TimeOfDay lower;
        TimeOfDay upper;
    };

    BookingFormState(SettingsProvider &settings, std::optional<Booking> booking, QObject *parent = nullptr);

    bool isEditing() const { return m_booking.has_value(); }
    const std::optional<Booking> &booking() const { return m_booking; }
    const QList<Resource> &resources() const { return m_resources.resources(); }
    bool isSaving() const { return m_saving; }
    // A new booking whose save ended without a definite answer: the next save sends what was sent
    // then, under the same key, whatever the form says.
    bool isLocked() const { return m_sentUnclear && m_sentRequest.has_value(); }
    const std::optional<qint64> &resourceId() const { return m_resourceId; }
    const QString &status() const { return m_status; }
    const std::optional<QDate> &date() const { return m_date; }
    const std::optional<TimeOfDay> &startTime() const { return m_start; }
    const std::optional<TimeOfDay> &endTime() const { return m_end; }

    // The failure's text as the snack bar shows it; none when the resources came.
    QCoro::Task<std::optional<QString>> loadResources();
    void chooseResource(qint64 id);
    void chooseStatus(const QString &status);
    void chooseDate(QDate date);
    Wheel startWheel() const;
    Wheel endWheel() const;
    void chooseStart(TimeOfDay time);
    void chooseEnd(TimeOfDay time);

    // "9:00 AM" (English, United States).
    static QString timeText(TimeOfDay time);
    // "5/1/2025".
    static QString dateText(QDate date);

    QCoro::Task<Outcome> save(QString customerName, QString customerPhone, QString notes);
    // A new booking of an earlier form or run kept awaiting the server's answer
    // ("รอผลจากเซิร์ฟเวอร์: จอง …"); empty when none, and on an edit.
    QString keptText() const;
    // Sends it again with its own key and body ("ส่งอีกครั้ง").
    QCoro::Task<Outcome> resendKept();

private:
    Wheel wheel(TimeOfDay initial, TimeOfDay lower, TimeOfDay upper) const;

    SettingsProvider &m_settings;
    std::optional<Booking> m_booking;
    BookingProvider m_bookings;
    ResourceProvider m_resources;
    std::optional<qint64> m_resourceId;
    QString m_status = QStringLiteral("pending");
    std::optional<QDate> m_date;
    std::optional<TimeOfDay> m_start;
    std::optional<TimeOfDay> m_end;
    bool m_saving = false;
    bool m_sentUnclear = false; // the create's answer was not definite (its write is kept on the device)
    std::optional<BookingCreateRequest> m_sentRequest;
};
