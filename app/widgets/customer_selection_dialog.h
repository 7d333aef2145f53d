#pragma once
// The counter's dialog for choosing the sale's member customer: the newest customers at first, a
// name-or-phone search with further pages on scrolling, and a way to the customer list to add
// one. Choosing sets the customer and its price list on the cart (CustomerSelection decides).
#include "providers/selling/customer_selection.h"

#include <QCoroTask>
#include <QDialog>

namespace core {
class AppScope;
}
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

class CustomerSelectionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerSelectionDialog)

public:
    CustomerSelectionDialog(core::AppScope &scope, QWidget *parent = nullptr);

    // Opens the dialog over `parent` (modal, not waited for) and starts loading.
    static CustomerSelectionDialog *open(core::AppScope &scope, QWidget *parent);

    CustomerSelection &selection() { return m_selection; }
    // The row of a customer shown, for tests and the screenshot.
    QCoro::Task<void> chooseRow(int row);

private:
    void refresh();
    void openCustomerList();
    void onScrolled(int value);

    core::AppScope &m_scope;
    CustomerSelection m_selection;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_area = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    bool m_choosing = false;
};
