#pragma once
// The REST client of the POS terminals ("/pos-terminals"): the terminal lookups that the
// ownership check, the stock load and the terminal filters need. Holds no state; cheap to create.
#include "models/pos_terminal.h"
#include "services/base_api_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class TerminalService final : public BaseApiService
{
public:
    TerminalService();

    // GET "/pos-terminals/all", with the query "is_active" only when isActive is given; the
    // answer's "data" list as records, in the server's order. Any failure (transport, status, a
    // "data" that is not a list, a record that does not read) goes through handleError.
    QCoro::Task<QList<POSTerminal>> getAllPOSTerminals(std::optional<bool> isActive = std::nullopt);
    // GET "/pos-terminals/<id>"; the answer's "data" object as a record.
    QCoro::Task<POSTerminal> getPOSTerminalById(qint64 terminalId);
};
