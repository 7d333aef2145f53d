#pragma once
// The state of one tab of the debt list: every debt with its filters, selection and bulk payment,
// the overdue debts, or the debts due within a number of days, each with its page, its faces and
// (for the last two) the server's summary. Only the latest load's answer is taken. The selection
// holds only selectable debts of the page shown and is emptied whenever a page arrives, so a bulk
// payment pays exactly the debts the selection bar counts. Owned by its tab.
#include "core/change_notifier.h"
#include "models/debts/debt_records.h"
#include "models/sales/sale.h"
#include "providers/shared/outcome.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

class SalesProvider;

class DebtTabState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtTabState)

public:
    enum class Kind { all, overdue, dueSoon };
    enum class Face { loading, failed, empty, rows };

    struct Filters
    {
        std::optional<QString> status;
        std::optional<QDate> startDate;
        std::optional<QDate> endDate;
        std::optional<qint64> customerId;
        std::optional<QString> customerName; // shown only
        bool isEmpty() const { return !status && !startDate && !endDate && !customerId; }
    };

    DebtTabState(Kind kind, SalesProvider &sales, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_list.isLoading(); }
    const std::optional<QString> &error() const { return m_list.error(); }
    const QList<Sale> &debts() const { return m_list.records(); }
    Face face() const;
    int page() const { return m_list.page(); }
    int totalPages() const { return m_list.totalPages(); }
    int totalDebts() const { return m_list.totalRecords(); }
    const std::optional<QJsonObject> &summary() const { return m_summary; }
    double summaryAmount() const;
    qint64 summaryCount() const;
    int days() const { return m_days; }
    const Filters &filters() const { return m_filters; }
    // "รายการทั้งหมด N รายการ" and "หน้า p/n".
    QString countText() const;
    QString pageText() const;
    // The text shown when the page holds no debts.
    QString emptyText() const;

    // Loads the current page; true when its answer was shown.
    QCoro::Task<bool> load();
    void setPage(int page);
    // Takes all five values as the filters (none clears one) and goes back to page 1.
    void setFilters(Filters filters);
    enum class Chip { status, startDate, endDate, customer };
    void clearFilter(Chip chip);
    void clearFilters();
    // The chips of the filters that are set, in their order: "สถานะ: …", "จาก: …", "ถึง: …", "ลูกค้า: …".
    QList<std::pair<Chip, QString>> chips() const;
    // The due-soon days typed: a whole number of 1 or more becomes the days and page 1 (true);
    // anything else changes nothing (false).
    bool applyDays(const QString &text);

    // Selection (the all-debts tab).
    const QSet<qint64> &selection() const { return m_selection; }
    bool isSelected(qint64 id) const { return m_selection.contains(id); }
    void toggle(qint64 id);
    void toggleAll();
    void clearSelection();
    int selectableCount() const;
    bool isAllSelected() const;
    // "เลือกทั้งหมด (N รายการค้างชำระ)" or "เลือกแล้ว N รายการ".
    QString selectionText() const;
    // The selected debts in list order, and the sum of what is still owed on them.
    QList<Sale> selectedDebts() const;
    double bulkAmount() const;
    // Pays the selected debts with the payment type, then empties the selection and reloads. A
    // failure keeps the selection and the list.
    // A second start while one runs is refused (an outcome without a message).
    // A payment touching a debt whose kept payment waits is refused until that one is settled;
    // an unclear answer tells the payment kept ("รอผลจากเซิร์ฟเวอร์: …").
    QCoro::Task<Outcome> payBulk(int paymentType);
    bool isPaying() const { return m_paying; }
    // Every kept debt payment whose answer is not known yet, one line each; empty when none.
    QString keptPaymentsText() const;
    bool hasKeptPayment() const;
    // Sends the kept payments again ("ส่งอีกครั้ง"), each with its own key and body, then reloads.
    QCoro::Task<Outcome> resendKept();

private:
    // The page the request names with this tab's filters; the whole answer is kept for the summary.
    QCoro::Task<PaginationResponse<Sale>> fetch(PageRequest request);
    void took(const QJsonObject &answer);
    void report(const QJsonObject &answer) const;

    Kind m_kind;
    QPointer<SalesProvider> m_sales;
    std::optional<QJsonObject> m_summary;
    int m_days = 7;
    Filters m_filters;
    QSet<qint64> m_selection;
    bool m_paying = false;
    bool m_hadKept = false; // a kept payment was shown
    // The answer the last fetch received: the shown page's own when its load reports it shown.
    QJsonObject m_answer;
    PagedList<Sale> m_list;
};
