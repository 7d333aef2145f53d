#pragma once
// What the stock location list decides and asks for: the status filter and the page of locations
// it and the search give (only the latest request's answer is shown; its loading flag stays on
// until that one ends), and the delete with how it ended (a refusal for related records keeps
// them for the dialog). Owned by the stock location list screen.
#include "core/change_notifier.h"
#include "models/stock/stock_location.h"
#include "providers/shared/outcome.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

class StockLocationProvider;

class StockLocationListState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockLocationListState)

public:
    enum class DeleteEnding { deleted, refused, failed, dropped };
    // How a delete ended; the message is the refusal's own, or the failure's text.
    struct DeleteOutcome : EndedOutcome<DeleteEnding, DeleteEnding::deleted, DeleteEnding::failed>
    {
        DeleteOutcome(DeleteEnding ending = DeleteEnding::failed, QString message = {}, QStringList relatedRecords = {})
            : EndedOutcome(ending, std::move(message))
            , relatedRecords(std::move(relatedRecords))
        {
        }

        QStringList relatedRecords;
    };

    explicit StockLocationListState(StockLocationProvider &provider, QObject *parent = nullptr);

    PagedList<StockLocation> &list() { return m_list; }
    const PagedList<StockLocation> &list() const { return m_list; }
    StockLocationFilter filter() const { return m_filter; }
    // Back to page 1; the next load asks with it.
    void setFilter(StockLocationFilter filter);

    QCoro::Task<PagedListBase::Reply> load();
    QCoro::Task<DeleteOutcome> deleteLocation(qint64 id);

    // "คุณต้องการลบสถานที่เก็บสินค้า "<name>" หรือไม่?"
    static QString deleteQuestion(const QString &name);
    // The refusal's message and, when it names related records, one "• " line for each.
    static QString refusalText(const QString &message, const QStringList &relatedRecords);

private:
    QPointer<StockLocationProvider> m_provider;
    StockLocationFilter m_filter = StockLocationFilter::all;
    PagedList<StockLocation> m_list;
};
