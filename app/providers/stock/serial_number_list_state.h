#pragma once
// What the serial-number list decides and asks for: the first page (only the latest request's
// answer is taken, so a page of an earlier search never lands), further pages as the list is
// scrolled (one at a time; a failed one gives its offset back, so it is asked again), the search
// that waits for a pause in typing, and the totals. Owned by the serial-number list screen.
#include "core/change_notifier.h"
#include "models/stock/serial_number.h"
#include "providers/shared/paged_list.h"
#include "services/stock/serial_number_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class SerialNumberListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialNumberListState)

public:
    static constexpr std::chrono::milliseconds kSearchPause { 500 };

    explicit SerialNumberListState(QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<SerialNumberProduct> &groups() const { return m_groups; }
    qint64 totalProducts() const { return m_totalProducts; }
    qint64 totalSerials() const { return m_totalSerials; }
    int offset() const { return m_offset; }
    const QString &searchText() const { return m_searchText; }
    // "ทั้งหมด: 60 Serial Numbers, 1 สินค้า".
    QString totalsLine() const;

    // A first page: with `refresh` from offset 0 replacing the groups, else appended.
    QCoro::Task<void> loadSerials(bool refresh = false);
    // The next page, when none is under way and the last page said more follow. A failure gives
    // back its offset and answers the snack bar's text.
    QCoro::Task<std::optional<QString>> loadMore();
    // The search field's text as typed: 500 ms later, if it is still the same, page 1 is asked for
    // again with it (trimmed; none when blank).
    void setSearchText(const QString &text);
    // The field emptied: page 1 at once without a search.
    QCoro::Task<void> clearSearch();

private:
    std::optional<QString> trimmedSearch() const;

    SerialNumberService m_service;
    LatestRequest m_latest; // first pages; a further page belongs to the first page it follows
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    std::optional<QString> m_error;
    QList<SerialNumberProduct> m_groups;
    qint64 m_totalProducts = 0;
    qint64 m_totalSerials = 0;
    int m_offset = 0;
    QString m_searchText;
};
