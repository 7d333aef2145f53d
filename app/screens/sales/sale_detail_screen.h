#pragma once
// One recorded sale ("Sale Details"): its bill, status, time, cashier and notes, the customer,
// the lines, the payments and the money summary with the credit details of a sale on credit.
// From it the user reprints the receipt, makes the A4 PDF, refunds the sale and attaches a
// customer to a sale recorded without one. Pushed by the sales list with the sale's id.
#include "models/sales/sale.h"
#include "providers/sales/sale_detail_state.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>
#include <optional>

struct Customer;
class PageScaffold;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace core {
class AppScope;
}

class SaleDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleDetailScreen)

public:
    SaleDetailScreen(core::AppScope &scope, qint64 saleId, QWidget *parent = nullptr);
    ~SaleDetailScreen() override;

    const std::optional<Sale> &sale() const { return m_state->sale(); }
    bool isLoading() const { return m_state->isLoading(); }
    bool isPrinting() const { return m_state->isPrinting(); }
    const std::optional<QString> &error() const { return m_state->error(); }

    // ---- Widgets, for the tests that drive the page

    // The texts of the body, top to bottom (what the user reads).
    QStringList shownTexts() const;

private:
    QCoro::Task<void> _loadSaleDetails();
    QCoro::Task<void> _printReceipt();
    // The sale's A4 receipt or, with `dotMatrix`, its dot-matrix form as a PDF the user saves.
    QCoro::Task<void> _savePdf(bool dotMatrix);
    void _handleRefund();
    void _showAssignCustomerDialog();
    QCoro::Task<void> _assignCustomerToSale(Customer customer);
    void rebuild();
    QWidget *_buildBody();

    core::AppScope &m_scope;
    SaleDetailState *m_state = nullptr;

    PageScaffold *m_scaffold = nullptr;
    QToolButton *m_assign = nullptr;
    QToolButton *m_print = nullptr;
    QToolButton *m_pdf = nullptr;
    QToolButton *m_dotMatrix = nullptr;
    QToolButton *m_refund = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
};
