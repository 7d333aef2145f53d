#pragma once
// Makes a booking or changes one: the resource, the customer (a new booking's only), the day, the
// start and end times picked on wheels of the shop's allowed times, the status and the notes.
// Closes with true after a save. A view over BookingFormState.
#include "providers/bookings/booking_form_state.h"

#include <QCoroTask>
#include <QWidget>

class KeptWriteBanner;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class AppScope;
}

class BookingFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookingFormScreen)

public:
    BookingFormScreen(core::AppScope &scope, std::optional<Booking> booking, QWidget *parent = nullptr);
    ~BookingFormScreen() override;

    BookingFormState &state() { return m_state; }
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickStart();
    QCoro::Task<void> pickEnd();
    QCoro::Task<void> submit();

private:
    QCoro::Task<void> resendKept();
    void refresh();
    QCoro::Task<void> loadResources();
    QCoro::Task<std::optional<TimeOfDay>> askTime(BookingFormState::Wheel wheel);

    BookingFormState m_state;
    QComboBox *m_resource = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QPushButton *m_date = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QComboBox *m_status = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_save = nullptr;
    KeptWriteBanner *m_kept = nullptr;
};
