#pragma once
// The purchase order form's private steps that its screen tests and the purchasing screenshots
// start directly, as a tap would.
#include "core/test_access.h"
#include "screens/purchasing/purchase_order_form_screen.h"

#include <QCoroTask>

template <> struct testseam::Access<PurchaseOrderFormScreen>
{
    static QCoro::Task<void> _savePurchaseOrder(PurchaseOrderFormScreen &form) { return form._savePurchaseOrder(); }
    static QCoro::Task<void> _editOrderItem(PurchaseOrderFormScreen &form, qsizetype index)
    {
        return form._editOrderItem(index);
    }
    static QCoro::Task<void> _addProduct(PurchaseOrderFormScreen &form) { return form._addProduct(); }
};
