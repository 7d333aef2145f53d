/*
 * Fetches goods documents and publishes them to listeners. The list and the single document are
 * guarded by separate tickets, so a load of one kind does not supersede the other, but both write
 * the same error text, and the loading flag belongs to the list alone.
 */
#include "providers/counting/document_provider.h"

#include "core/coro.h"
#include "services/api/api_exceptions.h"

DocumentProvider::DocumentProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

QCoro::Task<void> DocumentProvider::loadDocuments(std::optional<int> status, std::optional<int> documentType, int limit)
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = m_listRequest.begin();
    m_isLoading = true;
    m_error.reset();
    try {
        DocumentPage page = co_await m_service.getDocuments(documentType, limit, status);
        // A superseded load leaves without touching the loading flag, because the newer load has
        // set it and will clear it. The guard is tested first, since after destruction the members
        // may not be read.
        if (!alive || !m_listRequest.isLatest(ticket))
            co_return;
        m_documents = std::move(page.documents);
        m_isLoading = false;
        notifyListeners();
    } catch (...) {
        if (!alive || !m_listRequest.isLatest(ticket))
            co_return;
        m_error = QStringLiteral("โหลดรายการเอกสารล้มเหลว: ") + describeCurrentFailure();
        m_isLoading = false;
        // Listeners are told before the rethrow, so they see the error text whether or not the
        // caller handles the exception.
        notifyListeners();
        throw;
    }
}

QCoro::Task<void> DocumentProvider::loadDocument(qint64 id)
{
    auto alive = core::aliveGuard(this);
    const quint64 ticket = m_documentRequest.begin();
    m_error.reset();
    try {
        Document document = co_await m_service.getDocument(id);
        if (!alive || !m_documentRequest.isLatest(ticket))
            co_return;
        m_currentDocument = std::move(document);
        notifyListeners();
    } catch (...) {
        if (!alive || !m_documentRequest.isLatest(ticket))
            co_return;
        m_error = QStringLiteral("โหลดเอกสารล้มเหลว: ") + describeCurrentFailure();
        notifyListeners();
        throw;
    }
}
