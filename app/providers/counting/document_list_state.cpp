#include "providers/counting/document_list_state.h"

#include "providers/counting/document_provider.h"

DocumentListState::DocumentListState(DocumentProvider &holder, QObject *parent)
    : QObject(parent)
    , m_holder(holder)
{
}

QCoro::Task<void> DocumentListState::load()
{
    try {
        co_await m_holder.loadDocuments(m_status, m_type);
    } catch (...) {
        // The holder keeps the failure as its error, which the page shows.
    }
}
