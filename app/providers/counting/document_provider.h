#pragma once
// The application-wide holder of the goods documents, made at its first use: one list (the last
// list load's answer, whoever asked: the document list or the selection of a pending document)
// and one current document (the last single load's, the detail's or the comparison's). A failed
// load keeps what was there, sets the error text, notifies and throws on. Listeners hear of a load
// once, when it ends; only the latest load of each kind is taken.
#include "core/change_notifier.h"
#include "models/counting/document.h"
#include "providers/shared/paged_list.h"
#include "services/counting/document_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class DocumentProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentProvider)

public:
    explicit DocumentProvider(QObject *parent = nullptr);

    const QList<Document> &documents() const { return m_documents; }
    const std::optional<Document> &currentDocument() const { return m_currentDocument; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }

    QCoro::Task<void> loadDocuments(
        std::optional<int> status = std::nullopt, std::optional<int> documentType = std::nullopt, int limit = 20);
    QCoro::Task<void> loadDocument(qint64 id);

private:
    DocumentService m_service;
    QList<Document> m_documents;
    std::optional<Document> m_currentDocument;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    LatestRequest m_listRequest;
    LatestRequest m_documentRequest;
};
