/*
 * Turns what the terminal form holds into a request and back: the edited terminal gives the
 * starting values, the static checks judge single fields, and body builds the JSON that save sends
 * through the terminal provider. The terminal given at construction is never replaced, and its
 * presence tells editing from creating. Save does not call the checks itself.
 */
#include "providers/terminals/terminal_form_state.h"

#include "providers/stock/stock_location_provider.h"
#include "providers/terminals/pos_terminal_provider.h"

#include <QPointer>

TerminalFormState::TerminalFormState(POSTerminalProvider &terminals, StockLocationProvider &locations,
    std::optional<POSTerminal> terminal, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_terminals(terminals)
    , m_locations(locations)
    , m_terminal(std::move(terminal))
{
}

TerminalFormState::Values TerminalFormState::initialValues() const
{
    if (!m_terminal)
        return Values {};
    // An absent description or printer name shows as empty text, which body turns back into null,
    // so absence survives a save.
    return Values { m_terminal->name(), m_terminal->description().value_or(QString()), m_terminal->stockLocationId(),
        m_terminal->printerName().value_or(QString()), m_terminal->isActive() };
}

std::optional<QString> TerminalFormState::nameError(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("กรุณากรอกชื่อจุดขาย");
    // Length is counted after trimming and in UTF-16 units: " A " leaves 1 and is refused, "AB"
    // gives 2 and passes.
    if (trimmed.size() < 2)
        return QStringLiteral("ชื่อจุดขายต้องมีอย่างน้อย 2 ตัวอักษร");
    return std::nullopt;
}

std::optional<QString> TerminalFormState::locationError(const std::optional<qint64> &locationId)
{
    if (!locationId)
        return QStringLiteral("กรุณาเลือกคลังสินค้า");
    return std::nullopt;
}

QJsonObject TerminalFormState::body(const Values &values)
{
    const auto textOrNull = [](const QString &text) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
    };
    return QJsonObject {
        { QStringLiteral("name"), values.name.trimmed() },
        { QStringLiteral("description"), textOrNull(values.description) },
        { QStringLiteral("stock_location_id"),
            values.stockLocationId ? QJsonValue(*values.stockLocationId) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("printer_name"), textOrNull(values.printerName) },
        { QStringLiteral("is_active"), values.isActive },
    };
}

QCoro::Task<std::optional<qint64>> TerminalFormState::loadLocations()
{
    const QPointer<TerminalFormState> alive(this);
    StockLocationProvider *locations = &m_locations;
    co_await locations->loadStockLocations();
    // The form may be closed during the wait, so the guard is tested before m_terminal is read; a
    // form gone and a form creating both give none.
    if (!alive || !m_terminal)
        co_return std::nullopt;
    co_return m_terminal->stockLocationId();
}

QCoro::Task<FormPage::RequestOutcome> TerminalFormState::save(Values values)
{
    const QJsonObject sent = body(values);
    const std::optional<qint64> id = m_terminal ? m_terminal->id() : std::nullopt;
    POSTerminalProvider *terminals = &m_terminals;
    // The lambda holds the provider's pointer, the id and the finished body by value and not this,
    // so running it reads no member of the state.
    return m_form.save([terminals, id, sent] {
        if (id)
            return formpage::answerUnread(terminals->updateTerminal(*id, sent));
        return formpage::answerUnread(terminals->createTerminal(sent));
    });
}
