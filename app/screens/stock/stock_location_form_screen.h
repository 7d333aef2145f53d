#pragma once
// The form of one stock location, new (no location) or existing: its name, address and
// description, whether it is the default one and whether it is in use. Pops with true after a
// save; the server's messages show under their fields.
#include "models/stock/stock_location.h"
#include "widgets/form_rows.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class BusyIndicator;
class PageScaffold;
class QPushButton;
class StockLocationFormState;
class ToggleSwitch;

namespace core {
class AppScope;
}

class StockLocationFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockLocationFormScreen)

public:
    StockLocationFormScreen(core::AppScope &scope, std::optional<StockLocation> location, QWidget *parent = nullptr);
    ~StockLocationFormScreen() override;

    StockLocationFormState &state() const { return *m_state; }

private:
    QCoro::Task<void> _submitForm();
    void showSwitches();
    void refreshBusy();
    bool validateAll();
    void run(QCoro::Task<void> task);

    StockLocationFormState *m_state = nullptr;
    PageScaffold *m_scaffold = nullptr;
    BusyIndicator *m_savingSpinner = nullptr;
    FormField *m_name = nullptr;
    FormField *m_address = nullptr;
    FormField *m_description = nullptr;
    formrows::SwitchRow m_default;
    formrows::SwitchRow m_active;
    QPushButton *m_save = nullptr;
};
