#pragma once
// What the price list screens decide: the shown lists (the server's whole list taken as one page,
// only the latest load's answer), the search
// that filters them on the device, the include-inactive flag the load passes on, and the status
// change and delete with the snack bar each ends with (shared with the detail). Owned by its screen.
#include "core/change_notifier.h"
#include "models/pricelists/pricelist.h"
#include "providers/shared/outcome.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class PricelistProvider;

class PricelistListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistListState)

public:
    enum class Face { loading, failed, empty, rows };
    // How a change ended (its snack bar's tone) and its text, and the server's answer when it sent
    // one.
    enum class ChangeEnding { success, failure, refused };
    struct ChangeOutcome : EndedOutcome<ChangeEnding, ChangeEnding::success, ChangeEnding::failure>
    {
        ChangeOutcome(
            ChangeEnding ending = ChangeEnding::failure, QString message = {}, std::optional<Pricelist> answer = {})
            : EndedOutcome(ending, std::move(message))
            , answer(std::move(answer))
        {
        }

        std::optional<Pricelist> answer;
    };

    explicit PricelistListState(PricelistProvider &provider, QObject *parent = nullptr);

    Face face() const;
    bool isLoading() const { return m_list.isLoading(); }
    const std::optional<QString> &error() const { return m_list.error(); }
    const QList<Pricelist> &pricelists() const { return m_list.records(); }
    const QString &searchText() const { return m_search; }
    bool includeInactive() const { return m_includeInactive; }
    // The loaded lists the search text lets through, in their order.
    QList<Pricelist> filteredPricelists() const { return filter(m_list.records(), m_search); }
    // A list passes when its name or description holds `search`, ignoring case (not trimmed).
    static QList<Pricelist> filter(const QList<Pricelist> &lists, const QString &search);
    // "ไม่พบรายการราคาที่ค้นหา" while searching, else "ยังไม่มีรายการราคา".
    QString emptyText() const;

    // Filters again; nothing is asked of the server.
    void setSearchText(const QString &text);
    // Sets the flag and loads again.
    QCoro::Task<void> setIncludeInactive(bool include);
    QCoro::Task<void> load();

    QCoro::Task<ChangeOutcome> toggleStatus(Pricelist pricelist);
    // The default list is refused before any request.
    QCoro::Task<ChangeOutcome> deletePricelist(Pricelist pricelist);

    // "ต้องการลบรายการราคา "<name>" หรือไม่?"
    static QString deleteQuestion(const QString &name);
    // The day a card shows: day/month/year without leading zeros.
    static QString dayText(const QDateTime &time);

    // The status change and delete through the holder, with the message they end with; the
    // status message names the flag the server answered.
    static QCoro::Task<ChangeOutcome> toggleThrough(QPointer<PricelistProvider> provider, qint64 id, bool isActive);
    static QCoro::Task<ChangeOutcome> deleteThrough(QPointer<PricelistProvider> provider, Pricelist pricelist);

private:
    // The whole list the flag asks for, as the one page of the list.
    QCoro::Task<PaginationResponse<Pricelist>> fetchAll(PageRequest request) const;

    QPointer<PricelistProvider> m_provider;
    QString m_search;
    bool m_includeInactive = false;
    PagedList<Pricelist> m_list;
};
