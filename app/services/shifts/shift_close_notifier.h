#pragma once
// The two Telegram messages sent after a shift is closed: the shift report (sales, payment methods,
// the cash count) and the list of products out of stock or running low. Every value from the server
// or the user is escaped before it goes into the HTML text. Stateless; the sending runs on its own
// after the close screen has moved on.
#include "models/shifts/shift.h"
#include "models/shifts/shift_close_figures.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>

class ShiftCloseNotifier final
{
public:
    ShiftCloseNotifier() = delete;

    // Sends one HTML text; true when it was sent. Never fails.
    using Sender = std::function<QCoro::Task<bool>(QString html)>;

    // The shift report from the shift, the reports the close screen loaded, the counted cash and the
    // present time.
    static QString buildShiftSummaryMessage(
        const Shift &shift, const ShiftCloseReports &reports, double counted, const QDateTime &now);
    // The stock alert from the low-stock answer's "data"; empty when no product is out of stock or
    // running low.
    static QString stockAlertFromAnswer(const QJsonObject &data);
    // Asks the server for at most 50 products at or below 10 and builds the alert; a failure is
    // printed and gives the empty text.
    static QCoro::Task<QString> buildStockAlertMessage();

    // Sends the shift report, waits `pause`, then builds and sends the stock alert when there is
    // one, whatever became of the report. Failures go to the console only. Takes everything by
    // value: it outlives the screen that starts it. Once `owner` (the settings the sender goes
    // through) is gone, the pause ends and no alert follows.
    static QCoro::Task<void> sendTelegramNotification(Sender send, QString shiftSummary, QPointer<QObject> owner,
        std::chrono::milliseconds pause = std::chrono::seconds(1));

    // Telegram's HTML escaping of a value ("&", "<", ">"), as the sender does it.
    static QString escape(const QString &value);
};
