#pragma once
// Picks the pending goods document a count is compared with: the first 100 pending documents of
// every type, loaded through DocumentProvider when the dialog opens (which replaces the list the
// document list shows). Answers the chosen document through core::askDialog; a failed load is
// told in a snack bar and leaves only the close button.
#include "core/ui/dialog_answer.h"
#include "models/counting/document.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class DocumentProvider;
class QFrame;
class QStackedWidget;
class QVBoxLayout;

class DocumentSelectionDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentSelectionDialog)

public:
    using Answer = Document;

    DocumentSelectionDialog(DocumentProvider &documents, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_chosen; }
    bool isLoading() const { return m_loading; }
    const QList<Document> &offered() const { return m_offered; }
    void choose(const Document &document);

    QCoro::Task<void> load();

private:
    void refresh();

    DocumentProvider &m_documents;
    bool m_loading = true;
    QList<Document> m_offered;
    std::optional<Document> m_chosen;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
