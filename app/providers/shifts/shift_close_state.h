#pragma once
// What the shift summary page asks of the server and sends on: the shift's three reports (the
// drawer records may fail alone, leaving them empty), the close with the counted cash, and the
// shift report to Telegram, written from what the page loaded and sent on without the page. Each
// call copies what it needs first, so a page that closes meanwhile is never touched.
#include "models/shifts/shift.h"
#include "models/shifts/shift_close_figures.h"

#include <QCoroTask>
#include <QString>

class SettingsProvider;
class ShiftProvider;

class ShiftCloseState final
{
public:
    ShiftCloseState() = delete;

    // The reports, or the failure's text of the shift or payments report.
    struct Loaded
    {
        ShiftCloseReports reports;
        QString failure;
    };

    static QCoro::Task<Loaded> loadReports(ShiftProvider &shifts, qint64 shiftId);
    // The failure's text, empty once the server closed the shift.
    static QCoro::Task<QString> closeShift(ShiftProvider &shifts, qint64 shiftId, double counted);
    // Starts the sending of the shift report; its end only reaches the console.
    static void sendSummary(
        SettingsProvider &settings, const Shift &shift, const ShiftCloseReports &reports, double counted);
};
