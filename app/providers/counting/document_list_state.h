#pragma once
// What the goods-document list decides: the type and status it loads with (none at first), through
// the application-wide DocumentProvider whose documents, loading and failure the page shows.
// Owned by DocumentListScreen.
#include <QCoroTask>
#include <QObject>
#include <optional>

class DocumentProvider;

class DocumentListState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentListState)

public:
    explicit DocumentListState(DocumentProvider &holder, QObject *parent = nullptr);

    // The holder the page shows.
    DocumentProvider &documents() const { return m_holder; }
    const std::optional<int> &typeFilter() const { return m_type; }
    const std::optional<int> &statusFilter() const { return m_status; }
    void setType(std::optional<int> type) { m_type = type; }
    void setStatus(std::optional<int> status) { m_status = status; }

    // Loads the documents of the chosen type and status; a failure stays with the holder as its
    // error.
    QCoro::Task<void> load();

private:
    DocumentProvider &m_holder;
    std::optional<int> m_type;
    std::optional<int> m_status;
};
