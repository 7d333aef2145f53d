#pragma once
// The form of one price list, new (no list) or existing: its name, description and active flag
// (the default flag is kept as it was). Pops with true after a save; stays open with the values
// as entered when the server refuses.
#include "providers/pricelists/pricelist_form_state.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class FormField;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace core {
class AppScope;
}

class PricelistFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PricelistFormScreen)

public:
    PricelistFormScreen(core::AppScope &scope, std::optional<Pricelist> pricelist, QWidget *parent = nullptr);
    ~PricelistFormScreen() override;

    PricelistFormState &state() { return m_state; }

    QCoro::Task<void> savePricelist();

private:
    bool validate();
    void refreshBusy();
    void run(QCoro::Task<void> task);

    PricelistFormState m_state;
    FormField *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_descriptionError = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QToolButton *m_barSave = nullptr;
};
