/*
 * Holds the choices of the customer form and carries out its save. The constructor takes the birth
 * date and price list from an edited customer, the setters change them, and save merges them into
 * the entries, sends the record and turns the answer or exception into an outcome.
 */
#include "providers/customers/customer_form_state.h"

#include "providers/customers/customer_provider.h"
#include "services/api/api_exceptions.h"

#include <QPointer>

CustomerFormState::CustomerFormState(CustomerProvider &customers, std::optional<Customer> customer, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_customers(customers)
    , m_customer(std::move(customer))
{
    if (m_customer) {
        const customerform::Entries entries = customerform::entriesOf(*m_customer);
        m_selectedBirthDate = entries.birthDate;
        m_selectedPricelistId = entries.pricelistId;
    }
}

QCoro::Task<CustomerFormState::SaveOutcome> CustomerFormState::save(customerform::Entries entries)
{
    const QPointer<CustomerFormState> alive(this);
    m_saving = true;
    // The choices held here overwrite whatever the caller's entries carry for these two fields, so
    // a change to them must go through the setters.
    entries.birthDate = m_selectedBirthDate;
    entries.pricelistId = m_selectedPricelistId;
    const bool editing = isEditing();
    // A new customer has no id yet and is built with 0.
    const Customer record = customerform::build(entries, editing ? m_customer->id : 0);
    SaveOutcome outcome;
    try {
        Customer answer;
        if (editing)
            answer = co_await m_customers.updateCustomerStateless(record.id, record);
        else
            answer = co_await m_customers.createCustomerStateless(record);
        // The form may have been destroyed during the request; the outcome is then a default one
        // and no member is touched.
        if (!alive)
            co_return SaveOutcome {};
        // A field the user emptied that the server kept is a change that did not happen.
        const QStringList kept = editing ? customerform::notCleared(record, answer) : QStringList();
        if (kept.isEmpty())
            outcome = SaveOutcome { Ending::saved,
                editing ? QStringLiteral("แก้ไขข้อมูลลูกค้าสำเร็จ") : QStringLiteral("เพิ่มลูกค้าใหม่สำเร็จ") };
        else
            outcome = SaveOutcome { Ending::notCleared,
                QStringLiteral("เกิดข้อผิดพลาด: เซิร์ฟเวอร์ไม่ได้ล้างข้อมูล ") + kept.join(QStringLiteral(", ")) };
    } catch (const ValidationException &refusal) {
        // This handler must stand before the catch-all, which would otherwise take the refusal and
        // lose its messages for the single fields.
        if (!alive)
            co_return SaveOutcome {};
        m_fieldErrors.set(refusal.fieldErrors());
        outcome = SaveOutcome { Ending::refused, refusal.errorMessage() };
    } catch (...) {
        if (!alive)
            co_return SaveOutcome {};
        outcome = SaveOutcome { Ending::failed,
            QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(std::current_exception()) };
    }
    // Reached after success, refusal and failure alike, so the form does not stay in its saving
    // state.
    m_saving = false;
    co_return outcome;
}
