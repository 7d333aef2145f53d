#pragma once
// The list of count sheets ("/stock-adjustments", admin and manager): the status chips, one card
// per sheet of the first page, and the form to create one or open one; the list is loaded again
// whenever the form closes. A view of StockAdjustmentProvider.
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QFrame;
class StockAdjustmentProvider;
struct StockAdjustment;

namespace core {
class AppScope;
}
namespace stocklook {
struct DocumentList;
}

class StockAdjustmentListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockAdjustmentListScreen)

public:
    explicit StockAdjustmentListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~StockAdjustmentListScreen() override;

    StockAdjustmentProvider &holder() const { return m_holder; }
    const std::optional<QString> &statusFilter() const { return m_status; }

private:
    void refresh();
    QFrame *makeCard(const StockAdjustment &adjustment);
    void load();
    void chooseStatus(std::optional<QString> status);
    QCoro::Task<void> openForm(std::optional<qint64> id);

    core::AppScope &m_scope;
    StockAdjustmentProvider &m_holder;
    std::optional<QString> m_status;
    std::unique_ptr<stocklook::DocumentList> m_page;
};
