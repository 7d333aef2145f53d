/*
 * Connects a paged list to SupplierProvider: the list fetches its pages through the callback given
 * in the constructor, and its changes are passed on as this object's own. Deleting goes straight
 * to the provider and does not reload the list, so the caller has to call load() to see the row
 * gone.
 */
#include "providers/purchasing/supplier_list_state.h"

#include "providers/purchasing/supplier_provider.h"
#include "services/api/api_exceptions.h"

SupplierListState::SupplierListState(SupplierProvider &suppliers, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_suppliers(&suppliers)
    , m_list([this](PageRequest request) -> QCoro::Task<PaginationResponse<Supplier>> {
        // The page size comes before the page. Both are numbers, so a swap would still compile.
        return m_suppliers->getSuppliers(request.perPage, request.page, request.searchOrNone());
    })
{
    m_list.setLoading(true); // the list loads as it opens
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("เกิดข้อผิดพลาดในการโหลดข้อมูล: ") + describeFailure(failure);
    });
    connect(&m_list, &core::ChangeNotifier::changed, this, &core::ChangeNotifier::notifyListeners);
}

void SupplierListState::applySearch(const QString &typed)
{
    m_list.setSearch(typed.trimmed());
}

QCoro::Task<PagedListBase::Reply> SupplierListState::load()
{
    return m_list.load();
}

QCoro::Task<Outcome> SupplierListState::deleteSupplier(qint64 id)
{
    const QPointer<SupplierListState> alive(this);
    const QPointer<SupplierProvider> suppliers = m_suppliers;
    if (!suppliers)
        co_return Outcome {};
    std::optional<QString> failure;
    try {
        co_await suppliers->deleteSupplier(id);
    } catch (...) {
        // The text is taken inside the handler, while the exception is still the current one.
        failure = describeCurrentFailure();
    }
    if (!alive)
        co_return Outcome {};
    if (failure)
        co_return Outcome { false, QStringLiteral("เกิดข้อผิดพลาด: ") + *failure };
    co_return Outcome { true, QStringLiteral("ลบซัพพลายเออร์สำเร็จ") };
}

QString SupplierListState::deleteQuestion(const QString &name)
{
    return QStringLiteral("คุณต้องการลบซัพพลายเออร์ \"") + name + QStringLiteral("\" หรือไม่?");
}

QString SupplierListState::badgeText(const QString &name)
{
    // "acme" gives "A".
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}
