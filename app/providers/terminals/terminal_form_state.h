#pragma once
// What the terminal form decides and asks for: the terminal being edited (none when creating),
// the chosen stock location (for an edited terminal set again to its own once the locations
// arrive, whatever was picked meanwhile), the checks of the name and the location, the body sent
// (texts trimmed, an empty description or printer name as null) and the save with its server
// refusals kept by field. Owned by the form screen; lives as long as it.
#include "core/change_notifier.h"
#include "models/terminals/pos_terminal.h"
#include "providers/shared/form_page.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>

class POSTerminalProvider;
class StockLocationProvider;

class TerminalFormState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminalFormState)

public:
    struct Values
    {
        QString name;
        QString description;
        std::optional<qint64> stockLocationId;
        QString printerName;
        bool isActive = true;
    };

    TerminalFormState(POSTerminalProvider &terminals, StockLocationProvider &locations,
        std::optional<POSTerminal> terminal, QObject *parent = nullptr);

    bool isEditing() const { return m_terminal.has_value(); }
    const std::optional<POSTerminal> &terminal() const { return m_terminal; }
    FormPage &form() { return m_form; }
    const FormPage &form() const { return m_form; }
    // The values the form starts with.
    Values initialValues() const;

    // The name's own checks (after the server's): "กรุณากรอกชื่อจุดขาย" when blank,
    // "ชื่อจุดขายต้องมีอย่างน้อย 2 ตัวอักษร" under two characters, both after trimming.
    static std::optional<QString> nameError(const QString &name);
    static std::optional<QString> locationError(const std::optional<qint64> &locationId);
    static QJsonObject body(const Values &values);

    // Loads the stock locations; then the chosen location of an edited terminal is its own again.
    // Completes with that location (none when creating).
    QCoro::Task<std::optional<qint64>> loadLocations();
    // Creates or updates the terminal with the body of `values`.
    QCoro::Task<FormPage::RequestOutcome> save(Values values);

private:
    POSTerminalProvider &m_terminals;
    StockLocationProvider &m_locations;
    std::optional<POSTerminal> m_terminal;
    FormPage m_form;
};
