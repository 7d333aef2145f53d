/*
 * Checks the fields of a price list form and sends its record. The field rules are separate from
 * save(), which does not apply them, so the caller runs them first. The list being edited, if
 * there is one, decides between update and create, and the request runs through m_form, whose
 * ending is turned into a message.
 */
#include "providers/pricelists/pricelist_form_state.h"

#include "providers/pricelists/pricelist_provider.h"

PricelistFormState::PricelistFormState(PricelistProvider &provider, std::optional<Pricelist> editing, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_provider(&provider)
    , m_editing(std::move(editing))
{
    // The busy state lives in m_form, so listeners of isSaving() depend on this connection.
    connect(&m_form, &FormPage::changed, this, &PricelistFormState::notifyListeners);
}

std::optional<QString> PricelistFormState::nameError(const QString &name)
{
    // The size counts UTF-16 units, so Thai vowel signs and tone marks count on their own: "ที่"
    // has length 3. Lengths of 2 and 100 both pass.
    const qsizetype length = name.trimmed().size();
    if (length == 0)
        return QStringLiteral("กรุณาระบุชื่อรายการราคา");
    if (length < 2)
        return QStringLiteral("ชื่อรายการราคาต้องมีความยาวอย่างน้อย 2 ตัวอักษร");
    if (length > 100)
        return QStringLiteral("ชื่อรายการราคาต้องมีความยาวไม่เกิน 100 ตัวอักษร");
    return std::nullopt;
}

std::optional<QString> PricelistFormState::descriptionError(const QString &description)
{
    // Exactly 500 passes, and so does a blank text, which record() sends as none.
    if (description.trimmed().size() > 500)
        return QStringLiteral("คำอธิบายต้องมีความยาวไม่เกิน 500 ตัวอักษร");
    return std::nullopt;
}

Pricelist PricelistFormState::record(const QString &name, const QString &description, bool isActive) const
{
    const QString trimmed = description.trimmed();
    // The form does not ask for the default flag; without carrying it over, editing the default
    // list would send it as not default.
    return Pricelist::create(name.trimmed(), trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed),
        isActive, m_editing ? m_editing->isDefault : false);
}

QCoro::Task<Outcome> PricelistFormState::save(QString name, QString description, bool isActive)
{
    const QPointer<PricelistFormState> alive(this);
    if (!m_provider)
        co_return Outcome {};
    const Pricelist sent = record(name, description, isActive);
    // Copied before the await, as both the request and the message afterwards depend on it.
    const std::optional<qint64> id = m_editing ? std::optional<qint64>(m_editing->id) : std::nullopt;
    // The request starts at once, while the holder is known to be there.
    PricelistProvider *provider = m_provider.data();
    // The closure holds copies of the id and the record instead of this object, so it does not
    // depend on the form's fields. Both calls are wrapped to give the same task type without an
    // answer.
    FormPage::Request request = [provider, id, sent]() -> QCoro::Task<void> {
        if (id)
            return formpage::answerUnread(provider->updatePricelistStateless(*id, sent));
        return formpage::answerUnread(provider->createPricelistStateless(sent));
    };
    const FormPage::RequestOutcome outcome = co_await m_form.save(std::move(request));
    if (!alive || outcome.ending == FormPage::Ending::dropped || outcome.ending == FormPage::Ending::busy)
        co_return Outcome {};
    if (outcome.ending == FormPage::Ending::done)
        co_return Outcome { true, id ? QStringLiteral("แก้ไขรายการราคาสำเร็จ") : QStringLiteral("สร้างรายการราคาสำเร็จ") };
    // What is left is a failed request: its message follows a prefix that tells an edit from a
    // create.
    co_return Outcome { false,
        (id ? QStringLiteral("ไม่สามารถแก้ไขรายการราคาได้: ") : QStringLiteral("ไม่สามารถสร้างรายการราคาได้: "))
            + outcome.message };
}
