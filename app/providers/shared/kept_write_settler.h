#pragma once
// Settles the writes kept on the device without waiting for the user's "ส่งอีกครั้ง": after a login
// and whenever the connection comes back, each kept write (debt payments, expenses, manual points,
// bookings, drawer cash) is sent again with its own key and body by the holder that made it, oldest
// first. One the server answers is done, one it refuses is dropped, one still unclear stays kept
// and shown on its screen. The pending sale and its after-effects are the counter's, settled at its
// start where the cashier sees what became of them.
// One run at a time; made by the application root over the holders of its tree.
#include <QCoroTask>
#include <QObject>
#include <QPointer>

class CustomerProvider;
class SalesProvider;
class ShiftProvider;

class KeptWriteSettler final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeptWriteSettler)

public:
    KeptWriteSettler(
        SalesProvider &sales, CustomerProvider &customers, ShiftProvider &shifts, QObject *parent = nullptr);

    // Sends every kept write again; answers how many are still kept afterwards (none is settled
    // twice at once: a second call while one runs answers -1 at once).
    QCoro::Task<int> settleAll();

private:
    QCoro::Task<void> _settle(QString slot);

    QPointer<SalesProvider> m_sales;
    QPointer<CustomerProvider> m_customers;
    QPointer<ShiftProvider> m_shifts;
    bool m_running = false;
};
