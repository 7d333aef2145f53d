#pragma once
// The form of one POS terminal, new (no terminal) or existing: its name, description, stock
// location, printer name and active switch. Pops with true after a save; a field the server
// refused blocks the next save until it is edited.
#include "models/terminals/pos_terminal.h"
#include "widgets/form_rows.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class FormField;
class QLabel;
class QPushButton;
class StockLocationProvider;
class TerminalFormState;
class BusyIndicator;

namespace core {
class AppScope;
}

class POSTerminalFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(POSTerminalFormScreen)

public:
    POSTerminalFormScreen(core::AppScope &scope, std::optional<POSTerminal> terminal, QWidget *parent = nullptr);
    ~POSTerminalFormScreen() override;

    TerminalFormState &state() const { return *m_state; }
    // The chosen stock location (none while nothing is chosen).
    std::optional<qint64> chosenLocation() const;

    QCoro::Task<void> submit();

private:
    void run(QCoro::Task<void> task);
    void fillLocations();
    void chooseLocation(std::optional<qint64> id);
    void refreshBusy();
    QCoro::Task<void> loadLocations();

    StockLocationProvider &m_locations;
    TerminalFormState *m_state = nullptr;
    std::optional<qint64> m_chosen;
    BusyIndicator *m_savingSpinner = nullptr;
    FormField *m_name = nullptr;
    FormField *m_description = nullptr;
    FormField *m_location = nullptr;
    FormField *m_printer = nullptr;
    formrows::SwitchRow m_active;
    QPushButton *m_save = nullptr;
};
