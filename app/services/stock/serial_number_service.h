#pragma once
// The REST client of the shop server's "/serial-numbers": one page of serial numbers grouped by
// product (50 at a time from an offset, searched), and one serial number's trace. Keeps no state;
// each screen makes its own.
#include "models/stock/serial_number.h"
#include "services/api/base_api_service.h"

#include <optional>

class SerialNumberService final : public BaseApiService
{
public:
    static constexpr int kPageSize = 50;

    SerialNumberService();

    // Failures pass through handleError with the operation's name and reach the caller.
    QCoro::Task<SerialNumberListResponse> getSerialNumbers(int offset, std::optional<QString> search) const;
    // The serial number travels as one percent-encoded path segment.
    QCoro::Task<SerialNumberTrack> getSerialNumberTrack(QString serialNumber) const;
};
