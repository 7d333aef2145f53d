#pragma once
// What the customer form decides and sends: the customer being edited (none: a new one), the
// birth date and price list chosen, the server's field messages, and the save with how it ended
// and the words it ends with. The fields' own checks and texts stay with the screen's fields.
// Owned by the customer form screen.
#include "core/change_notifier.h"
#include "models/customers/customer.h"
#include "models/customers/customer_form_rules.h"
#include "models/shared/server_field_errors.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QDate>
#include <optional>

class CustomerProvider;

class CustomerFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerFormState)

public:
    // Saved; sent, but a field the user emptied was kept by the server; refused with field
    // messages; failed.
    enum class Ending { saved, notCleared, refused, failed };
    using SaveOutcome = EndedOutcome<Ending, Ending::saved, Ending::failed>;

    CustomerFormState(CustomerProvider &customers, std::optional<Customer> customer, QObject *parent = nullptr);

    bool isEditing() const { return m_customer.has_value(); }
    const std::optional<Customer> &customer() const { return m_customer; }
    bool isSaving() const { return m_saving; }
    const std::optional<QDate> &selectedBirthDate() const { return m_selectedBirthDate; }
    const std::optional<qint64> &selectedPricelistId() const { return m_selectedPricelistId; }
    ServerFieldErrors &fieldErrors() { return m_fieldErrors; }
    const ServerFieldErrors &fieldErrors() const { return m_fieldErrors; }

    void setBirthDate(std::optional<QDate> date) { m_selectedBirthDate = date; }
    void setPricelistId(std::optional<qint64> id) { m_selectedPricelistId = id; }

    // Sends the entries (with the birth date and price list chosen here) as a new customer or as
    // the edited one. The refusal's field messages are kept for the fields; the outcome's message
    // is the snack bar's: "แก้ไขข้อมูลลูกค้าสำเร็จ" or "เพิ่มลูกค้าใหม่สำเร็จ", "เกิดข้อผิดพลาด:
    // เซิร์ฟเวอร์ไม่ได้ล้างข้อมูล " and the kept fields, the refusal's message, or "เกิดข้อผิดพลาด: "
    // and the failure's text.
    QCoro::Task<SaveOutcome> save(customerform::Entries entries);

private:
    CustomerProvider &m_customers;
    std::optional<Customer> m_customer;
    std::optional<QDate> m_selectedBirthDate;
    std::optional<qint64> m_selectedPricelistId;
    ServerFieldErrors m_fieldErrors;
    bool m_saving = false;
};
