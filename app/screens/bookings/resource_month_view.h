#pragma once
// The month schedule painted: the weekday header, one cell a day of the month with its number
// (today's bold and blue on a light blue cell) and its entries where month::layOut puts them, each
// booking's bar in its status colour with the customer's name. As wide as its scroll area; a click
// on a booking's bar reports that booking.
#include "models/bookings/resource_month.h"

#include <QList>
#include <QWidget>

class ResourceMonthView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceMonthView)

public:
    explicit ResourceMonthView(QWidget *parent = nullptr);

    void show(QDate month, QList<Booking> bookings, QDate today);
    QSize sizeHint() const override;
    const month::Grid &grid() const { return m_grid; }
    // The texts of the entries painted, in the cells' order ("ไม่ระบุ" for a booking without a
    // customer, "+N เพิ่มเติม" for the rest of a full day).
    QStringList entryTexts() const;

Q_SIGNALS:
    void bookingClicked(const Booking &booking);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layOut();
    QString entryText(const month::Entry &entry) const;

    QDate m_month;
    QDate m_today;
    QList<Booking> m_bookings;
    month::Grid m_grid;
};
