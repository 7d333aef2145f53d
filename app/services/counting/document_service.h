#pragma once
// The REST client of the shop server's goods documents ("/documents"): the lists, one document
// with its lines, the document of a sale or of a purchase order, and the confirmation of a count
// against a document ("update-count"). Owned by DocumentProvider and by each screen or dialog
// that needs one of its own.
#include "models/counting/document.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

// The first page of documents and the server's page object as it came.
struct DocumentPage final
{
    QList<Document> documents;
    QJsonObject pagination;
};

// One line of a count confirmation: a product and its counted base quantity.
struct CountedQuantity final
{
    qint64 productId = 0;
    double qty = 0.0;
};

class DocumentService final : public BaseApiService
{
public:
    DocumentService();

    // GET "/documents": page 1 of `limit`, "document_type" and "status" only when given.
    QCoro::Task<DocumentPage> getDocuments(
        std::optional<int> documentType, int limit, std::optional<int> status = std::nullopt) const;
    QCoro::Task<Document> getDocument(qint64 id) const;
    // GET "/documents/by-sale/{id}": the document of the sale ("data"), or none when the server
    // answers that there is none ("Document not found"). Other failures go through handleError
    // ("ดึงเอกสารจาก Sale ID " and the id) and are thrown on.
    QCoro::Task<std::optional<QJsonObject>> getDocumentBySale(qint64 saleId) const;
    // The same for a purchase order ("/documents/by-purchase/{id}").
    QCoro::Task<std::optional<Document>> getDocumentByPurchase(qint64 purchaseOrderId) const;
    // POST "/documents/update-count" {"document_type", "document_id", "counting_id" (only when
    // given), "item_qty": [{"product_id", "qty" as a real}]} under the Idempotency-Key given (the
    // same key for a repeat of the same confirmation); the updated document, read from
    // "data"."data".
    QCoro::Task<Document> updateCount(std::optional<qint64> countingId, qint64 documentId, int documentType,
        QList<CountedQuantity> items, QString idempotencyKey) const;

    // The body updateCount sends.
    static QJsonObject updateCountBody(
        std::optional<qint64> countingId, qint64 documentId, int documentType, const QList<CountedQuantity> &items);
};
