/*
 * Turns the typed supplier fields into a JSON body and sends it through SupplierProvider, as a
 * creation or an update. save() checks the fields, builds the body, lets m_form run the request
 * and maps its ending to a message. For a creation, m_createKey and m_sentBody belong together:
 * while the key is unclear, the stored body goes out again and the fields are neither checked nor
 * read. Changes of m_form are passed on as this object's own.
 */
#include "providers/purchasing/supplier_form_state.h"

#include "providers/purchasing/supplier_provider.h"
#include "utils/number_format.h"

#include <cmath>

namespace {

QJsonValue supplierTextOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

// The limit as typed, when it reads as a finite number.
std::optional<double> supplierLimitOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// m_active reads the member m_supplier, because the parameter has been moved from by then. This
// relies on m_supplier being declared before m_active.
SupplierFormState::SupplierFormState(SupplierProvider &suppliers, std::optional<Supplier> supplier, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_suppliers(&suppliers)
    , m_supplier(std::move(supplier))
    , m_active(m_supplier ? m_supplier->isActive : true)
{
    connect(&m_form, &core::ChangeNotifier::changed, this, &core::ChangeNotifier::notifyListeners);
}

void SupplierFormState::setActive(bool active)
{
    m_active = active;
    notifyListeners();
}

SupplierFormState::Fields SupplierFormState::initialFields(const std::optional<Supplier> &supplier)
{
    if (!supplier)
        return Fields { {}, {}, {}, {}, {}, {}, {}, QStringLiteral("0.0") };
    return Fields { supplier->name, supplier->contactPerson.value_or(QString()), supplier->phone.value_or(QString()),
        supplier->email.value_or(QString()), supplier->address.value_or(QString()), supplier->taxId.value_or(QString()),
        supplier->paymentTerms.value_or(QString()), numfmt::formatShortest(supplier->creditLimit) };
}

const QStringList &SupplierFormState::fieldKeys()
{
    static const QStringList keys { QStringLiteral("name"), QStringLiteral("contact_person"), QStringLiteral("phone"),
        QStringLiteral("email"), QStringLiteral("address"), QStringLiteral("tax_id"), QStringLiteral("payment_terms"),
        QStringLiteral("credit_limit") };
    return keys;
}

std::optional<QString> SupplierFormState::nameError(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกชื่อซัพพลายเออร์");
    return std::nullopt;
}

// A blank limit passes, since body() sends it as null. "0" passes too, while "-5" and "abc" are
// refused.
std::optional<QString> SupplierFormState::creditLimitError(const QString &limit)
{
    if (limit.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = supplierLimitOf(limit);
    if (!value || *value < 0)
        return QStringLiteral("กรุณากรอกจำนวนเงินที่ถูกต้อง");
    return std::nullopt;
}

QJsonObject SupplierFormState::body(const Fields &fields, bool active)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), fields.name.trimmed());
    body.insert(QStringLiteral("contact_person"), supplierTextOrNull(fields.contactPerson));
    body.insert(QStringLiteral("phone"), supplierTextOrNull(fields.phone));
    body.insert(QStringLiteral("email"), supplierTextOrNull(fields.email));
    body.insert(QStringLiteral("address"), supplierTextOrNull(fields.address));
    body.insert(QStringLiteral("tax_id"), supplierTextOrNull(fields.taxId));
    body.insert(QStringLiteral("payment_terms"), supplierTextOrNull(fields.paymentTerms));
    // Unreadable text would become null here just like a blank one, so save() runs
    // creditLimitError() first. A negative number is not stopped here either.
    const std::optional<double> limit = supplierLimitOf(fields.creditLimit);
    body.insert(QStringLiteral("credit_limit"), limit ? QJsonValue(*limit) : QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("is_active"), active);
    return body;
}

QCoro::Task<SupplierFormState::SaveOutcome> SupplierFormState::save(Fields fields)
{
    using Ending = SaveEnding;
    // Both objects can go while the request runs, so they are watched through guarded pointers
    // held in the coroutine, not through members.
    const QPointer<SupplierFormState> alive(this);
    const QPointer<SupplierProvider> suppliers = m_suppliers;
    if (m_form.isBusy() || !suppliers)
        co_return SaveOutcome {};
    const std::optional<qint64> id = m_supplier ? std::optional<qint64>(m_supplier->id) : std::nullopt;
    // Only a creation can be locked; an edit is checked and rebuilt from the fields on each save.
    const bool locked = !id && isLocked();
    if (!locked && (nameError(fields.name) || creditLimitError(fields.creditLimit)))
        co_return SaveOutcome { Ending::invalid, {} };
    if (!locked)
        m_sentBody = body(fields, m_active);
    // The request works on its own copy, independent of the member.
    const QJsonObject sent = m_sentBody;
    // Updates go without a key. A creation takes its key from m_createKey, which settle() brings
    // up to date after the answer.
    const QString key = id ? QString() : m_createKey.begin();
    SupplierProvider *holder = suppliers.data();
    // The lambda is not a coroutine itself: it copies its captures into by-value parameters and
    // returns the resulting task. A co_await inside it would tie the running request to the
    // lambda's lifetime.
    FormPage::Request request = [holder, id, sent, key]() -> QCoro::Task<void> {
        if (id)
            return formpage::answerUnread(holder->updateSupplier(*id, sent));
        return formpage::answerUnread(holder->createSupplier(sent, key));
    };
    QCoro::Task<FormPage::RequestOutcome> saving = m_form.save(std::move(request));
    const FormPage::RequestOutcome outcome = co_await std::move(saving);
    // No member may be touched before this check, as the form may have been destroyed during the
    // await.
    if (!alive)
        co_return SaveOutcome {};
    // Settled for every ending, before any return below, so that isLocked() is right for the next
    // save.
    if (!id)
        formpage::settle(m_createKey, m_form, outcome);
    switch (outcome.ending) {
    case FormPage::Ending::done:
        co_return SaveOutcome { Ending::saved,
            id ? QStringLiteral("อัปเดตซัพพลายเออร์สำเร็จ") : QStringLiteral("เพิ่มซัพพลายเออร์สำเร็จ") };
    case FormPage::Ending::refused:
        co_return SaveOutcome { Ending::refused, outcome.message };
    case FormPage::Ending::failed:
        co_return SaveOutcome { Ending::failed, QStringLiteral("เกิดข้อผิดพลาด: ") + outcome.message };
    // Neither ending has anything to tell the user, so both fall through to the empty outcome.
    case FormPage::Ending::dropped:
    case FormPage::Ending::busy:
        break;
    }
    co_return SaveOutcome {};
}
