#pragma once
// What the sales history decides and asks for: the filter (bill number, period, the current
// user's sales or all) and the page of sales it gives, 10 at first. Only the latest request's
// answer is shown; a failure keeps the rows shown before. Owned by the sales history screen.
#include "core/change_notifier.h"
#include "models/sales/sale.h"
#include "providers/sales/sales_history.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

class AuthProvider;
class SalesProvider;

class SalesListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesListState)

public:
    // The filter starts as SalesListFilter::initial gives it for `now`.
    SalesListState(SalesProvider &sales, AuthProvider &auth, const QDateTime &now, QObject *parent = nullptr);

    PagedList<Sale> &list() { return m_list; }
    const PagedList<Sale> &list() const { return m_list; }
    const saleshistory::SalesListFilter &filter() const { return m_filter; }

    // None of these loads.
    void setBillNumber(const QString &text) { m_filter.setBillNumber(text); }
    void setMine(bool mine) { m_filter.mine = mine; }
    // The earlier of the two days starts the period.
    void setDateRange(const QDate &start, const QDate &end);
    void clearDates();

    // The page the request names with the filter as it is now; a failure reads
    // "เกิดข้อผิดพลาดในการโหลดข้อมูล: " and the failure's text.
    QCoro::Task<PagedListBase::Reply> load();

private:
    QCoro::Task<PaginationResponse<Sale>> fetch(PageRequest request) const;

    SalesProvider &m_sales;
    AuthProvider &m_auth;
    saleshistory::SalesListFilter m_filter;
    PagedList<Sale> m_list;
};
