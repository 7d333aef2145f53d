#pragma once
// The list of stock transfers ("/stock-transfers", admin only): the status chips, the transfers
// page by page (the next page loads as the list is scrolled near its end), a draft's delete, and
// the form to create one or open one; page 1 is loaded again whenever the form closes. A view of
// StockTransferProvider.
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QFrame;
class StockTransferProvider;
struct StockTransfer;

namespace core {
class AppScope;
}
namespace stocklook {
struct DocumentList;
}

class StockTransferListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTransferListScreen)

public:
    explicit StockTransferListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~StockTransferListScreen() override;

    StockTransferProvider &holder() const { return m_holder; }

    QCoro::Task<void> confirmDelete(StockTransfer transfer);

private:
    void refresh();
    QFrame *makeCard(const StockTransfer &transfer);
    void load();
    void loadMoreWhenNearEnd();
    QCoro::Task<void> openForm(std::optional<StockTransfer> transfer);

    core::AppScope &m_scope;
    StockTransferProvider &m_holder;
    std::optional<QString> m_chip;
    std::unique_ptr<stocklook::DocumentList> m_page;
};
