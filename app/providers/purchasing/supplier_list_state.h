#pragma once
// What the supplier list decides and asks for: the applied search (trimmed; blanks are no search),
// the page and page size, the page of suppliers they give (only the latest request's answer is
// shown; a failure empties the list and reads "เกิดข้อผิดพลาดในการโหลดข้อมูล: " and its text),
// and the delete with the message it ends with. Owned by the supplier list screen.
#include "core/change_notifier.h"
#include "models/purchasing/supplier.h"
#include "providers/shared/outcome.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class SupplierProvider;

class SupplierListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupplierListState)

public:
    explicit SupplierListState(SupplierProvider &suppliers, QObject *parent = nullptr);

    PagedList<Supplier> &list() { return m_list; }
    const PagedList<Supplier> &list() const { return m_list; }

    // The typed text, trimmed, becomes the search; back to page 1. Does not load.
    void applySearch(const QString &typed);
    // The empty list adds "ลองเปลี่ยนเงื่อนไขการค้นหา" only while a search is applied.
    bool showsSearchHint() const { return !m_list.search().isEmpty(); }

    QCoro::Task<PagedListBase::Reply> load();
    // Deletes through the holder; a refusal (a supplier that orders still use) reads
    // "เกิดข้อผิดพลาด: " with the server's message and the related records.
    // No message when the list went while it ran.
    QCoro::Task<Outcome> deleteSupplier(qint64 id);

    // "คุณต้องการลบซัพพลายเออร์ "<name>" หรือไม่?"
    static QString deleteQuestion(const QString &name);
    // The card badge's letter: the name's first character upper-cased, "?" without a name.
    static QString badgeText(const QString &name);

private:
    QPointer<SupplierProvider> m_suppliers;
    PagedList<Supplier> m_list;
};
