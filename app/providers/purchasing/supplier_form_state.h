#pragma once
// What the supplier form decides: new or editing (fixed when it opens), the texts its fields start
// with, the active flag, its two own checks (the name, the credit limit), the body it sends and
// the save through the application-wide SupplierProvider, with the server's refusal kept field by
// field ("VALIDATION_ERROR") and the message the save ends with. Owned by its screen.
#include "core/change_notifier.h"
#include "models/purchasing/supplier.h"
#include "providers/shared/action_key.h"
#include "providers/shared/form_page.h"
#include "providers/shared/outcome.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class SupplierProvider;

class SupplierFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupplierFormState)

public:
    // The eight texts as typed.
    struct Fields
    {
        QString name;
        QString contactPerson;
        QString phone;
        QString email;
        QString address;
        QString taxId;
        QString paymentTerms;
        QString creditLimit;
        bool operator==(const Fields &) const = default;
    };
    enum class SaveEnding {
        saved, // the form closes; message is the green text
        refused, // the server refused fields: their messages are in fieldErrors(), its own in message
        failed, // message is "เกิดข้อผิดพลาด: " and the failure's text
        invalid, // an own check failed: nothing was sent
        ignored, // a save was running, or the form went meanwhile
    };
    using SaveOutcome = EndedOutcome<SaveEnding, SaveEnding::saved, SaveEnding::ignored>;

    SupplierFormState(SupplierProvider &suppliers, std::optional<Supplier> supplier, QObject *parent = nullptr);

    bool isEditing() const { return m_supplier.has_value(); }
    const std::optional<Supplier> &supplier() const { return m_supplier; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isSaving() const { return m_form.isBusy(); }
    // A new supplier whose save ended without a definite answer: the next save sends what was sent
    // then, under the same key, whatever the fields say.
    bool isLocked() const { return m_createKey.isUnclear(); }
    ServerFieldErrors &fieldErrors() { return m_form.fieldErrors(); }
    const ServerFieldErrors &fieldErrors() const { return m_form.fieldErrors(); }

    // The supplier's texts, each empty when absent, and its limit with at least one decimal
    // (5000 reads "5000.0"); a new supplier's limit reads "0.0".
    static Fields initialFields(const std::optional<Supplier> &supplier);
    // The JSON keys of the eight fields, in the form's order.
    static const QStringList &fieldKeys();
    // "กรุณากรอกชื่อซัพพลายเออร์" for a name that is empty once trimmed.
    static std::optional<QString> nameError(const QString &name);
    // "กรุณากรอกจำนวนเงินที่ถูกต้อง" for a limit that is given but is no finite number or is below 0.
    static std::optional<QString> creditLimitError(const QString &limit);
    // The body sent: the name trimmed, every other text trimmed or null when empty, the limit as
    // a real number or null, then "is_active".
    static QJsonObject body(const Fields &fields, bool active);

    QCoro::Task<SaveOutcome> save(Fields fields);

private:
    QPointer<SupplierProvider> m_suppliers;
    std::optional<Supplier> m_supplier;
    bool m_active = true;
    FormPage m_form;
    ActionKey m_createKey;
    QJsonObject m_sentBody;
};
