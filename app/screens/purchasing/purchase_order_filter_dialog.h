#pragma once
// The purchase order list's filter dialog: status, supplier, start and end date, starting from the
// list's filters and kept as its own copy while it is open. "ล้างตัวกรอง" unsets the four in the
// dialog only; "ใช้งาน" answers them; "ยกเลิก" answers nothing.
#include "core/ui/dialog_answer.h"
#include "providers/purchasing/purchase_order_list_state.h"

#include <QCoroTask>
#include <QList>

class QComboBox;
class QPushButton;

class PurchaseOrderFilterDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseOrderFilterDialog)

public:
    using Answer = PurchaseOrderListState::Filters;

    PurchaseOrderFilterDialog(
        const PurchaseOrderListState::Filters &filters, const QList<Supplier> &suppliers, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_filters; }
    const PurchaseOrderListState::Filters &filters() const { return m_filters; }

    QCoro::Task<void> pickStart();
    QCoro::Task<void> pickEnd();

private:
    void showFilters();

    PurchaseOrderListState::Filters m_filters;
    QComboBox *m_status = nullptr;
    QComboBox *m_supplier = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_apply = nullptr;
};
