#pragma once
// What the expense list decides: the category and period chosen on the screen (passed to the
// application-wide ExpenseProvider only when applied or cleared), the face of the list, the
// summary's texts, the filter chips and the delete with its message. Owned by its screen.
#include "core/change_notifier.h"
#include "models/expenses/expense.h"
#include "providers/expenses/expense_provider.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QString>
#include <optional>

class ExpenseListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseListState)

public:
    struct Range
    {
        QDate start;
        QDate end;
        bool operator==(const Range &) const = default;
    };
    enum class Face { loading, failed, empty, rows };

    explicit ExpenseListState(ExpenseProvider &expenses, QObject *parent = nullptr);

    ExpenseProvider &expenses() const { return *m_expenses; }
    Face face() const;
    const std::optional<QString> &chosenCategory() const { return m_category; }
    const std::optional<Range> &chosenRange() const { return m_range; }
    bool hasChips() const { return m_category || m_range; }
    // The summary box: "฿" and the sum of the listed expenses, and their count.
    QString sumText() const;
    QString countText() const;
    // The chips: the category's name, and the period as "dd/MM/yy - dd/MM/yy".
    QString categoryChipText() const;
    QString rangeChipText() const;
    // "dd/MM/yyyy - dd/MM/yyyy", as the filter dialog shows a period.
    static QString rangeText(const Range &range);

    QCoro::Task<void> load();
    // The new expense kept awaiting the server's answer ("รอผลจากเซิร์ฟเวอร์: …"); empty when none.
    QString keptText() const;
    bool isResending() const { return m_resending; }
    // Sends it again with its own key and body ("ส่งอีกครั้ง"); the list reloads after a success.
    QCoro::Task<Outcome> resendKept();
    // The dialog's choice becomes the filters and the list loads again.
    QCoro::Task<void> applyFilters(std::optional<QString> category, std::optional<Range> range);
    QCoro::Task<void> removeCategory();
    QCoro::Task<void> removeRange();
    QCoro::Task<void> clearFilters();

    // "คุณต้องการลบรายจ่าย "…" หรือไม่?"
    static QString deleteQuestion(const Expense &expense);
    QCoro::Task<Outcome> deleteExpense(qint64 id);
    // The delete through the holder and the message it ends with (shared with the detail).
    static QCoro::Task<Outcome> deleteThrough(QPointer<ExpenseProvider> expenses, qint64 id);

private:
    QPointer<ExpenseProvider> m_expenses;
    std::optional<QString> m_category;
    std::optional<Range> m_range;
    bool m_resending = false;
};
