#pragma once
// The bookings ("/bookings"): cards of the chosen day and status that open their details when
// tapped, with the ways to change or cancel a booking and the form to add one. A view over
// BookingListState.
#include "providers/bookings/booking_list_state.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QFrame;
class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}
namespace bookinglook {
class CardList;
}

class BookingListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookingListScreen)

public:
    explicit BookingListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~BookingListScreen() override;

    BookingListState &state() { return m_state; }
    // The cards shown, in list order (named "bookingCard").
    QCoro::Task<void> openForm(std::optional<Booking> booking);
    QCoro::Task<void> cancelBooking(qint64 id);
    QCoro::Task<void> pickDate();

private:
    void refresh();
    QFrame *makeCard(const Booking &booking);

    core::AppScope &m_scope;
    BookingListState m_state;
    QPushButton *m_dateBox = nullptr;
    QToolButton *m_clearDate = nullptr;
    std::unique_ptr<bookinglook::CardList> m_list;
    QList<Booking> m_shown;
};
