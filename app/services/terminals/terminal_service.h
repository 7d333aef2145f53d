#pragma once
// The REST client of the POS terminals ("/pos-terminals"): the look-ups that the ownership check,
// the stock load and the terminal filters need, and the paged list, creation, change and removal
// of the terminal screens. Holds no state; cheap to create.
#include "models/shared/pagination.h"
#include "models/terminals/pos_terminal.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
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

    // GET "/pos-terminals" with "page" and "per_page"; "data" holds "data" (terminals) and
    // "pagination". One record that does not read fails the whole page.
    QCoro::Task<PaginationResponse<POSTerminal>> getPOSTerminals(int page, int perPage);
    // POST "/pos-terminals" / PUT "/pos-terminals/<id>" with the form's body unchanged; the stored
    // terminal. A 400 validation answer reaches the caller as ValidationException.
    QCoro::Task<POSTerminal> createPOSTerminal(QJsonObject body);
    QCoro::Task<POSTerminal> updatePOSTerminal(qint64 terminalId, QJsonObject body);
    // DELETE "/pos-terminals/<id>"; a refusal (409) reaches the caller as the message text with the
    // related records.
    QCoro::Task<void> deletePOSTerminal(qint64 terminalId);

private:
    QCoro::Task<POSTerminal> save(QString method, QString path, QJsonObject body, QString start, QString startDetail,
        QString done, QString operation);
};
