#pragma once
// Adds a bookable resource or changes one: name, type, description, colour with its swatch, the
// service product its use is billed as, display order and the active flag. Closes with true
// after a save. A view over ResourceFormState.
#include "providers/bookings/resource_form_state.h"

#include <QCoroTask>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class AppScope;
}

class ResourceFormScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResourceFormScreen)

public:
    ResourceFormScreen(core::AppScope &scope, std::optional<Resource> resource, QWidget *parent = nullptr);
    ~ResourceFormScreen() override;

    ResourceFormState &state() { return m_state; }
    QCoro::Task<void> submit();

private:
    void refresh();

    ResourceFormState m_state;
    QLineEdit *m_name = nullptr;
    QComboBox *m_type = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLineEdit *m_color = nullptr;
    QLabel *m_swatch = nullptr;
    QComboBox *m_product = nullptr;
    QLineEdit *m_order = nullptr;
    QCheckBox *m_active = nullptr;
    QPushButton *m_save = nullptr;
};
