#pragma once
// The back-office page of the shop's payment methods ("/payment-methods"): the list sorted by
// display order with a status filter, and adding, editing, switching on and off and deleting
// (administrators only, never a system method). Owned by the navigator.
#include "models/settings/payment_method.h"
#include "providers/shared/paged_list.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class AuthProvider;
class FloatingButtonAnchor;
class PaymentMethodProvider;
class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace core {
class AppScope;
}

class PaymentMethodListScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentMethodListScreen)

public:
    explicit PaymentMethodListScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~PaymentMethodListScreen() override;

    const QList<PaymentMethod> &methods() const { return m_methods; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }

    // Who may do what, from the signed-in user's role.
    bool canEdit() const; // admin and manager
    bool canDelete(const PaymentMethod &method) const; // admin, not a system method

    // The card actions, run to their end (for the menus and the tests).
    QCoro::Task<void> loadPaymentMethods();
    QCoro::Task<void> toggleStatus(PaymentMethod method);
    QCoro::Task<void> deleteMethod(PaymentMethod method);
    QCoro::Task<void> openForm(std::optional<PaymentMethod> method);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCard(const PaymentMethod &method);
    void rebuild();
    void onCardAction(const PaymentMethod &method, const QString &action);

    core::AppScope &m_scope;
    AuthProvider &m_auth;
    PaymentMethodProvider &m_provider;
    std::optional<bool> m_filter;
    QList<PaymentMethod> m_methods;
    bool m_loading = false;
    std::optional<QString> m_error;
    LatestRequest m_latestLoad; // a filter's answer that a later filter overtook is dropped

    QComboBox *m_filterBox = nullptr;
    QWidget *m_listArea = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QPushButton *m_addButton = nullptr;
    FloatingButtonAnchor *m_addAnchor = nullptr;
};
