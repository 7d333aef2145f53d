#pragma once
// The form that creates a payment method or edits one, pushed by the payment method list; it
// closes with true after a save. A system method keeps its name: only its order and its active
// flag change. Owned by the navigator.
#include "models/settings/payment_method.h"
#include "widgets/server_field_errors.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class FormField;
class PaymentMethodProvider;
class QLabel;
class QPushButton;
class ToggleSwitch;

namespace core {
class AppScope;
}

class PaymentMethodFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentMethodFormScreen)

public:
    PaymentMethodFormScreen(core::AppScope &scope, std::optional<PaymentMethod> method, QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }

    // The checks of the two fields (for the tests and the button).
    static std::optional<QString> nameError(const QString &name);
    static std::optional<QString> orderError(const QString &order);
    // After a method was made, changed or deleted: the counter's cart loads its methods again, so
    // the checkout offers the new set at once. Runs on in the cart, whatever becomes of the page.
    static void reloadCartMethods(core::AppScope &scope);

    QCoro::Task<void> save();

private:
    bool isSystem() const { return m_method && m_method->isSystem; }
    void setSaving(bool saving);
    void updateActiveNote();

    core::AppScope &m_scope;
    PaymentMethodProvider &m_provider;
    std::optional<PaymentMethod> m_method;
    ServerFieldErrors m_fieldErrors;
    bool m_saving = false;
    FormField *m_name = nullptr;
    QLabel *m_counter = nullptr;
    FormField *m_order = nullptr;
    ToggleSwitch *m_active = nullptr;
    QLabel *m_activeNote = nullptr;
    QPushButton *m_save = nullptr;
};
