#pragma once
// The REST client of shifts: here the look-up of a terminal's open shift, which the ownership
// check and the shift state holder rely on. Holds no state besides its client.
#include "models/shift.h"
#include "services/base_api_service.h"

#include <QCoroTask>
#include <optional>

class ShiftService final : public BaseApiService
{
public:
    ShiftService();

    // GET "/pos-terminals/<id>/current-shift": the answer's "data" as the open shift, or none
    // when "data" is absent or null. A "data" of another kind is a failure. Failures go through
    // handleError ("ดึง shift ปัจจุบันของ terminal <id>"); after a 401 the failure is rethrown.
    QCoro::Task<std::optional<Shift>> getTerminalCurrentShift(qint64 terminalId);
};
