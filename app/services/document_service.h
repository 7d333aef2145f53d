#pragma once
// The REST client of the shop server's goods documents, as far as the debt detail needs it: the
// document that belongs to a sale. Each screen that looks one up makes its own.
#include "services/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>

class DocumentService final : public BaseApiService
{
public:
    DocumentService();

    // GET "/documents/by-sale/{id}": the document of the sale ("data"), or none when the server
    // answers that there is none ("Document not found"). Other failures go through handleError
    // ("ดึงเอกสารจาก Sale ID " and the id) and are thrown on.
    QCoro::Task<std::optional<QJsonObject>> getDocumentBySale(qint64 saleId) const;
};
