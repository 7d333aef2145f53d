/*
 * Turns the form's fields into a StockLocation and saves it. Whether m_editing holds a location
 * decides both what locationOf() carries over and whether save() updates or creates; m_form runs
 * the request and gives its outcome.
 */
#include "providers/stock/stock_location_form_state.h"

#include "providers/stock/stock_location_provider.h"

namespace {

std::optional<QString> noneWhenBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

StockLocationFormState::StockLocationFormState(
    StockLocationProvider &provider, std::optional<StockLocation> editing, QObject *parent)
    : QObject(parent)
    , m_provider(&provider)
    , m_editing(std::move(editing))
{
}

// An absent address or description becomes empty text, which noneWhenBlank() turns back into none,
// so an untouched field is sent as it came.
StockLocationFormState::Fields StockLocationFormState::startFields() const
{
    if (!m_editing)
        return {};
    return Fields { m_editing->name, m_editing->address.value_or(QString()), m_editing->description.value_or(QString()),
        m_editing->isDefault, m_editing->isActive };
}

// None means the name is accepted. Length is taken after trimming, so " A " counts as 1 and is
// refused; QString counts UTF-16 units, so a Thai vowel sign adds one.
std::optional<QString> StockLocationFormState::nameError(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("กรุณากรอกชื่อสถานที่เก็บสินค้า");
    if (trimmed.size() < 2)
        return QStringLiteral("ชื่อสถานที่เก็บสินค้าต้องมีอย่างน้อย 2 ตัวอักษร");
    return std::nullopt;
}

StockLocation StockLocationFormState::locationOf(const Fields &fields) const
{
    StockLocation location;
    if (m_editing) {
        location.id = m_editing->id;
        location.createdAt = m_editing->createdAt;
    }
    location.name = fields.name.trimmed();
    location.address = noneWhenBlank(fields.address);
    location.description = noneWhenBlank(fields.description);
    location.isActive = fields.isActive;
    location.isDefault = fields.isDefault;
    return location;
}

QCoro::Task<FormPage::RequestOutcome> StockLocationFormState::save(Fields fields)
{
    if (!m_provider)
        co_return FormPage::RequestOutcome { FormPage::Ending::dropped, {} };
    const StockLocation location = locationOf(fields);
    const std::optional<qint64> id = m_editing ? std::optional<qint64>(m_editing->id) : std::nullopt;
    StockLocationProvider *provider = m_provider.data(); // the save starts before any wait
    // Not a coroutine itself: it reads its captures during the call and returns the task, so the
    // running save doesn't depend on the lambda staying alive.
    const FormPage::Request request = [provider, id, location]() -> QCoro::Task<void> {
        if (id)
            return formpage::answerUnread(provider->updateStockLocation(*id, location));
        return formpage::answerUnread(provider->createStockLocation(location));
    };
    co_return co_await m_form.save(request);
}
