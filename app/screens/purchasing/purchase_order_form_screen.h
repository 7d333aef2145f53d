#pragma once
// The purchase order form: a new order (opened without one) or a draft (opened with it) put
// together from the supplier, the order date, lines scanned with the keyboard-wedge scanner or
// picked from the catalogue and corrected in the line editor, and the VAT mode; saved through the
// application-wide PurchaseOrderProvider. Pushed, not routed (purchasing::openOrderForm); closes
// with true after a successful save. A view over PurchaseOrderFormState.
#include "core/test_access.h"
#include "models/purchasing/purchase_order.h"
#include "providers/purchasing/purchase_order_form_state.h"
#include "screens/projects/project_look.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class BarcodeKeyboardWidget;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TapRow;
class ToggleSwitch;

namespace core {
class AppScope;
}

class PurchaseOrderFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderFormScreen)

public:
    PurchaseOrderFormScreen(core::AppScope &scope, std::optional<PurchaseOrder> order, QWidget *parent = nullptr);
    ~PurchaseOrderFormScreen() override;

    PurchaseOrderFormState &state() { return m_state; }

private:
    friend struct testseam::Access<PurchaseOrderFormScreen>;

    QCoro::Task<void> _initializeData();
    QCoro::Task<void> _handleBarcodeScanned(QString code);
    QCoro::Task<void> _addProduct();
    QCoro::Task<void> _editOrderItem(qsizetype index);
    QCoro::Task<void> _selectSupplier();
    QCoro::Task<void> _selectOrderDate();
    QCoro::Task<void> _savePurchaseOrder();
    QCoro::Task<void> _searchProductFromAPI(QString code);
    QCoro::Task<void> _showAddProductDialog(QString code, std::optional<purchaseorderlines::LookedUp> lookedUp);
    static QCoro::Task<PurchaseOrderFormState::FormOutcome> _deliverNewProduct(
        QPointer<PurchaseOrderFormScreen> self, Product product, double quantity);
    void _removeOrderItem(qsizetype index);
    void _scrollToBottom();
    void run(QCoro::Task<void> task);
    void refresh();
    void rebuildLines();
    QFrame *lineCard(qsizetype index, const PurchaseOrderItem &item, QWidget *parent);

    PurchaseOrderFormState m_state;
    BarcodeKeyboardWidget *m_wedge = nullptr;
    QToolButton *m_save = nullptr;
    QWidget *m_saving = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_failure = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_number = nullptr;
    projectlook::PickField m_supplier;
    projectlook::PickField m_date;
    QStackedWidget *m_linePages = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QPushButton *m_add = nullptr;
    QWidget *m_totals = nullptr;
    ToggleSwitch *m_taxSwitch = nullptr;
    QLabel *m_taxCaption = nullptr;
    QLabel *m_subtotal = nullptr;
    QLabel *m_taxLabel = nullptr;
    QLabel *m_tax = nullptr;
    QLabel *m_total = nullptr;
    QList<PurchaseOrderItem> m_shownLines;
    bool m_linesShown = false;
};

namespace purchasing {

// Opens the purchase order form over the page that holds `from`: a new order without `order`, a
// draft with it. True once it was saved; false when it was left (or `from` went meanwhile).
QCoro::Task<bool> openOrderForm(QWidget *from, core::AppScope &scope, std::optional<PurchaseOrder> order);

} // namespace purchasing
