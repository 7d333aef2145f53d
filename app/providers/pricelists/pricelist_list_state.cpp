/*
 * Drives one screen's price list: a load runs through m_list, which calls back into fetchAll, and
 * m_list's change signals are passed on as this object's own. The search is applied on the device
 * whenever rows are read, so a new text needs no request, while the include-inactive flag is read
 * when a fetch starts and needs a new load. Status changes and deletes turn thrown failures into a
 * ChangeOutcome and leave the loaded rows alone, so a caller that wants to see the change has to
 * load again.
 */
#include "providers/pricelists/pricelist_list_state.h"

#include "providers/pricelists/pricelist_provider.h"
#include "services/api/api_exceptions.h"

#include <exception>

// The fetch callback captures `this`; the class cannot be copied or moved, so the pointer keeps
// naming the object that owns m_list.
PricelistListState::PricelistListState(PricelistProvider &provider, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_provider(&provider)
    , m_list([this](PageRequest request) { return fetchAll(std::move(request)); })
{
    // A failed load keeps the lists shown before it.
    m_list.setKeepsRowsOnFailure(true);
    m_list.setFailureText([](const std::exception_ptr &failure) -> QString {
        return QStringLiteral("ไม่สามารถดึงรายการราคาได้: ") + describeFailure(failure);
    });
    connect(&m_list, &core::ChangeNotifier::changed, this, &PricelistListState::notifyListeners);
}

PricelistListState::Face PricelistListState::face() const
{
    // The order matters: a running load hides both the old error and the old rows, and an error
    // wins over rows, which m_list keeps after a failed load.
    if (m_list.isLoading())
        return Face::loading;
    if (m_list.error())
        return Face::failed;
    // Emptiness is judged after filtering: five loaded lists with a search that matches none give
    // Face::empty, and emptyText then picks its wording by m_search.
    return filteredPricelists().isEmpty() ? Face::empty : Face::rows;
}

QList<Pricelist> PricelistListState::filter(const QList<Pricelist> &lists, const QString &search)
{
    if (search.isEmpty())
        return lists;
    const QString wanted = search.toLower();
    QList<Pricelist> shown;
    // A list without a description can match by name alone; the optional is tested before it is
    // read.
    for (const Pricelist &list : lists)
        if (list.name.toLower().contains(wanted) || (list.description && list.description->toLower().contains(wanted)))
            shown.append(list);
    return shown;
}

QString PricelistListState::emptyText() const
{
    return m_search.isEmpty() ? QStringLiteral("ยังไม่มีรายการราคา") : QStringLiteral("ไม่พบรายการราคาที่ค้นหา");
}

void PricelistListState::setSearchText(const QString &text)
{
    // The comparison is exact, so going from "a" to "A" still notifies although the filter lets
    // the same lists through.
    if (text == m_search)
        return;
    m_search = text;
    notifyListeners();
}

QCoro::Task<void> PricelistListState::setIncludeInactive(bool include)
{
    // Set before load(), because fetchAll reads the flag when it starts. Listeners are told first,
    // so for a moment they see the new flag with the old rows.
    m_includeInactive = include;
    notifyListeners();
    return load();
}

QCoro::Task<void> PricelistListState::load()
{
    // The guarded pointer turns null when the provider is destroyed; fetchAll dereferences it
    // unchecked and relies on this test.
    if (!m_provider)
        co_return;
    co_await m_list.load();
}

QCoro::Task<PaginationResponse<Pricelist>> PricelistListState::fetchAll(PageRequest) const
{
    // Provider and flag are copied before the wait; after it only locals are used, so a flag
    // changed meanwhile does not affect this request.
    const QPointer<PricelistProvider> provider = m_provider;
    const bool includeInactive = m_includeInactive;
    QList<Pricelist> answer = co_await provider->getPricelistsStateless(includeInactive);
    // The size has to be read before the next statement moves the list away. An answer of 37 lists
    // gives Pagination(1, 1, 37, false, false).
    const Pagination onePage(1, 1, int(answer.size()), false, false);
    co_return PaginationResponse<Pricelist>(std::move(answer), onePage);
}

QCoro::Task<PricelistListState::ChangeOutcome> PricelistListState::toggleStatus(Pricelist pricelist)
{
    // The wanted status is the opposite of the caller's copy, not of what the server holds at that
    // moment.
    return toggleThrough(m_provider, pricelist.id, !pricelist.isActive);
}

QCoro::Task<PricelistListState::ChangeOutcome> PricelistListState::deletePricelist(Pricelist pricelist)
{
    return deleteThrough(m_provider, std::move(pricelist));
}

QString PricelistListState::deleteQuestion(const QString &name)
{
    return QStringLiteral("ต้องการลบรายการราคา \"") + name + QStringLiteral("\" หรือไม่?");
}

QString PricelistListState::dayText(const QDateTime &time)
{
    // An invalid time gives an empty string.
    return time.toString(QStringLiteral("d/M/yyyy"));
}

QCoro::Task<PricelistListState::ChangeOutcome> PricelistListState::toggleThrough(
    QPointer<PricelistProvider> provider, qint64 id, bool isActive)
{
    // A default ChangeOutcome is a failure with an empty message and no answer.
    if (!provider)
        co_return ChangeOutcome {};
    std::exception_ptr failure;
    try {
        Pricelist answer = co_await provider->togglePricelistStatusStateless(id, isActive);
        // The flag is read here because the following statement moves `answer` into the outcome.
        const QString message
            = answer.isActive ? QStringLiteral("เปิดใช้งานรายการราคาสำเร็จ") : QStringLiteral("ปิดใช้งานรายการราคาสำเร็จ");
        co_return ChangeOutcome { ChangeEnding::success, message, std::move(answer) };
    } catch (...) {
        failure = std::current_exception();
    }
    co_return ChangeOutcome { ChangeEnding::failure,
        QStringLiteral("ไม่สามารถเปลี่ยนสถานะได้: ") + describeFailure(failure), std::nullopt };
}

QCoro::Task<PricelistListState::ChangeOutcome> PricelistListState::deleteThrough(
    QPointer<PricelistProvider> provider, Pricelist pricelist)
{
    // Tested before the provider, so a default list is refused with its own message even when the
    // provider is gone.
    if (pricelist.isDefault)
        co_return ChangeOutcome { ChangeEnding::refused, QStringLiteral("ไม่สามารถลบรายการราคาค่าเริ่มต้นได้"),
            std::nullopt };
    if (!provider)
        co_return ChangeOutcome {};
    std::exception_ptr failure;
    try {
        co_await provider->deletePricelistStateless(pricelist.id);
        co_return ChangeOutcome { ChangeEnding::success, QStringLiteral("ลบรายการราคาสำเร็จ"), std::nullopt };
    } catch (...) {
        failure = std::current_exception();
    }
    co_return ChangeOutcome { ChangeEnding::failure,
        QStringLiteral("ไม่สามารถลบรายการราคาได้: ") + describeFailure(failure), std::nullopt };
}
