#pragma once
// The state of the debt payment list: one page of 50 payment records with its type and date
// filters, the chips of the filters that are set, and the faces that follow. Only the latest
// load's answer is taken. Owned by the screen.
#include "core/change_notifier.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class SalesProvider;

class DebtPaymentListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebtPaymentListState)

public:
    enum class Face { loading, failed, empty, rows };
    enum class Chip { type, startDate, endDate };

    explicit DebtPaymentListState(SalesProvider &sales, QObject *parent = nullptr);

    bool isLoading() const { return m_list.isLoading(); }
    const std::optional<QString> &error() const { return m_list.error(); }
    const QList<QJsonObject> &payments() const { return m_list.records(); }
    Face face() const;
    int page() const { return m_list.page(); }
    int totalPages() const { return m_list.totalPages(); }
    int total() const { return m_list.totalRecords(); }
    const std::optional<int> &typeFilter() const { return m_type; }
    const std::optional<QDate> &startDate() const { return m_start; }
    const std::optional<QDate> &endDate() const { return m_end; }
    bool hasFilters() const { return m_type || m_start || m_end; }
    // "ประเภท: …", "จาก: dd/MM/yyyy", "ถึง: dd/MM/yyyy" for the filters that are set.
    QList<std::pair<Chip, QString>> chips() const;
    QString countText() const; // "รายการทั้งหมด N รายการ"
    QString headerPageText() const; // "หน้า p/n"
    QString barPageText() const; // "หน้า p / n"

    QCoro::Task<void> load();
    void setPage(int page);
    // What the filter dialog writes at once; none of these loads or changes the page.
    void setTypeFilter(std::optional<int> type) { m_type = type; }
    void setStartDate(std::optional<QDate> date) { m_start = date; }
    void setEndDate(std::optional<QDate> date) { m_end = date; }
    // All three filters none; the page stays (the dialog's clear) or goes back to 1 (the app bar's).
    void clearFilters(bool backToFirstPage);
    void clearFilter(Chip chip); // and page 1

private:
    // The page the request names with the filters set now.
    QCoro::Task<PaginationResponse<QJsonObject>> fetch(PageRequest request) const;

    QPointer<SalesProvider> m_sales;
    std::optional<int> m_type;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    PagedList<QJsonObject> m_list;
};
