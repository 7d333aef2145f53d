#pragma once
// The REST client of shifts: a terminal's open shift, opening and closing, cash drawer movements,
// the three per-shift reports and the history. Holds no state besides its client.
#include "models/shifts/shift.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>

class ShiftService final : public BaseApiService
{
public:
    ShiftService();

    // GET "/pos-terminals/<id>/current-shift": the answer's "data" as the open shift, or none
    // when "data" is absent or null. A "data" of another kind is a failure. Failures go through
    // handleError ("ดึง shift ปัจจุบันของ terminal <id>"); after a 401 the failure is rethrown.
    QCoro::Task<std::optional<Shift>> getTerminalCurrentShift(qint64 terminalId);

    // POST "/shifts/open" with {"opening_balance"} plus "notes" only when given; the server picks
    // the caller's terminal. The answer's "data" as the new shift ("เปิด shift").
    QCoro::Task<Shift> openShift(std::optional<QString> notes, double openingBalance);
    // POST "/shifts/<id>/close" with {"closing_balance"}; the closed shift ("ปิด shift ID <id>").
    QCoro::Task<Shift> closeShift(qint64 shiftId, double closingBalance);
    // POST "/shifts/<id>/drawer-cash" with {"operation": "in"/"out", "amount", "reason"}; the
    // answer's "data" object unchanged ("บันทึกเงินเข้าออกลิ้นชัก").
    // Carries an "Idempotency-Key": the one given, else a new one.
    QCoro::Task<QJsonObject> addDrawerCashRecord(
        QString operation, QString reason, qint64 shiftId, double amount, QString idempotencyKey = {});

    // The per-shift reports, each the answer's "data" object unchanged: GET "/shifts/<id>/drawer-cash"
    // ("records", "summary"), "/shifts/<id>/payments" ("payments", "summary"), "/shifts/<id>/report".
    QCoro::Task<QJsonObject> getShiftDrawerCashRecords(qint64 shiftId);
    QCoro::Task<QJsonObject> getShiftPaymentsReport(qint64 shiftId);
    QCoro::Task<QJsonObject> getShiftReport(qint64 shiftId);

    struct HistoryFilters
    {
        std::optional<qint64> userId;
        std::optional<QString> startDate; // "yyyy-MM-dd"
        std::optional<QString> endDate;
        std::optional<qint64> posTerminalId;
    };
    // GET "/shifts/reports/history" with "page", "per_page", then each filter when given; the
    // answer's "data" object ("data" rows, "summary", "pagination") ("ดึงประวัติ shifts").
    QCoro::Task<QJsonObject> getShiftHistory(int page, int perPage, HistoryFilters filters = {});

private:
    QCoro::Task<QJsonObject> dataOf(QString path, QString operation, QString start, QString done);
};
