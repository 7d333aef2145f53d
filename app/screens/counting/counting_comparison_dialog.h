#pragma once
// Sets the count being taken against one goods document: every line of the document with its
// expected and counted quantity and the difference, the counted products the document lacks
// (listed apart under one warning line: they are not sent), and the confirmation that sends the counts
// (after a question), after which the server moves the stock and links the count. Answers true
// through core::askDialog once the server took the confirmation; it cannot be closed while the
// confirmation is under way. A view over CountingComparison.
#include "core/ui/dialog_answer.h"
#include "providers/counting/counting_comparison.h"

#include <QCoroTask>
#include <optional>

class BusyIndicator;
class ComparisonTableModel;
class CountingProvider;
class DocumentProvider;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

class CountingComparisonDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountingComparisonDialog)

public:
    using Answer = bool;

    CountingComparisonDialog(DocumentProvider &documents, const CountingProvider &counting, qint64 documentId,
        std::optional<qint64> countingId, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_confirmed; }
    CountingComparison &comparison() { return m_comparison; }

    QCoro::Task<void> confirm();

private:
    QCoro::Task<void> load();
    void refresh();

    CountingComparison m_comparison;
    std::optional<bool> m_confirmed;
    QLabel *m_number = nullptr;
    QStackedWidget *m_pages = nullptr;
    ComparisonTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_notInDocumentWarning = nullptr;
    QLabel *m_notInDocument = nullptr;
    QPushButton *m_confirm = nullptr;
    BusyIndicator *m_spinner = nullptr;
};
