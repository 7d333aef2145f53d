#pragma once
// The REST client of the shop server's "/product-notes" resource. Keeps no state.
#include "models/notes/product_note.h"
#include "services/api/base_api_service.h"

#include <QList>
#include <optional>

class ProductNoteService final : public BaseApiService
{
public:
    ProductNoteService();

    // Each failure passes through handleError; when that returns (an ended login) the result is
    // an empty list, none, or false.
    QCoro::Task<QList<ProductNote>> getAllNotes() const;
    QCoro::Task<std::optional<ProductNote>> createNote(QString noteMessage, qint64 sequence) const;
    QCoro::Task<std::optional<ProductNote>> updateNote(qint64 id, QString noteMessage, qint64 sequence) const;
    QCoro::Task<bool> deleteNote(qint64 id) const;
};
