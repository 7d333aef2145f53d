#pragma once
// The form of one supplier, new (no supplier) or existing: eight fields, the active switch and the
// save button; the server's refusal shows under the fields it names. Pops with true after a save.
// Its decisions live in SupplierFormState.
#include "providers/purchasing/supplier_form_state.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class BusyIndicator;
class FormField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ToggleSwitch;

namespace core {
class AppScope;
}

class SupplierFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupplierFormScreen)

public:
    SupplierFormScreen(core::AppScope &scope, std::optional<Supplier> supplier, QWidget *parent = nullptr);
    ~SupplierFormScreen() override;

    SupplierFormState &state() { return m_state; }

    QCoro::Task<void> saveSupplier();

private:
    // The one-line field of a JSON key (every key but "address").
    FormField *field(const QString &key) const;
    SupplierFormState::Fields typed() const;
    // Each field's first server message (or its own check) under it.
    bool showChecks();
    void refresh();
    void run(QCoro::Task<void> task);

    SupplierFormState m_state;
    BusyIndicator *m_spinner = nullptr;
    QList<FormField *> m_fields; // by fieldKeys(), "address" as null
    QPlainTextEdit *m_address = nullptr;
    QLabel *m_addressError = nullptr;
    QLabel *m_activeIcon = nullptr;
    QLabel *m_activeText = nullptr;
    ToggleSwitch *m_active = nullptr;
    QPushButton *m_save = nullptr;
};
