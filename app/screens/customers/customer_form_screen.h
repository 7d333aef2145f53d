#pragma once
// The form that adds a customer (no customer given) or edits one: contact, tax id, price list,
// address, birth date, credit limit and payment term, checked on the device and then by the
// server, whose field messages stand under their fields. Pops with true after a save.
#include "core/test_access.h"
#include "models/customers/customer.h"
#include "providers/customers/customer_form_state.h"
#include "widgets/server_field_errors.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>
#include <optional>

class FormField;
class PricelistProvider;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class AppScope;
}

class CustomerFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerFormScreen)

public:
    CustomerFormScreen(core::AppScope &scope, std::optional<Customer> customer, QWidget *parent = nullptr);
    ~CustomerFormScreen() override;

    bool isSaving() const { return m_state->isSaving(); }
    const std::optional<QDate> &selectedBirthDate() const { return m_state->selectedBirthDate(); }
    const std::optional<qint64> &selectedPricelistId() const { return m_state->selectedPricelistId(); }
    const ServerFieldErrors &fieldErrors() const { return m_state->fieldErrors(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct testseam::Access<CustomerFormScreen>;

    bool _isEditing() const { return m_state->isEditing(); }
    QCoro::Task<void> _saveCustomer();
    // Opens the date picker and takes over the picked date.
    QCoro::Task<void> _selectBirthDate();
    bool validateAll();
    void rebuildPricelists();
    void refreshBusy();

    PricelistProvider &m_pricelists;
    CustomerFormState *m_state = nullptr;
    qsizetype m_shownPricelistCount = -1;

    FormField *m_name = nullptr;
    FormField *m_phone = nullptr;
    FormField *m_email = nullptr;
    FormField *m_taxId = nullptr;
    FormField *m_pricelist = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLabel *m_addressError = nullptr;
    QLineEdit *m_birthDate = nullptr;
    FormField *m_maxDebt = nullptr;
    FormField *m_paymentTerm = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
