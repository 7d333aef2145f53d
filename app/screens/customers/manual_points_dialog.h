#pragma once
// The dialog that gives a customer points or takes them away by hand, with a reason. It sends the
// adjustment itself and accepts once the server took it; refusals stay in the dialog (the
// server's field messages under their fields) with a snack bar over the window.
#include "widgets/server_field_errors.h"

#include <QCoroTask>
#include <QDialog>

class CustomerProvider;
class FormField;
class QPushButton;

class ManualPointsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManualPointsDialog)

public:
    ManualPointsDialog(CustomerProvider &provider, qint64 customerId, QWidget *parent = nullptr);

    FormField *pointsField() const { return m_points; }
    FormField *reasonField() const { return m_reason; }
    QPushButton *saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

    QCoro::Task<void> save();

private:
    void refreshBusy();

    CustomerProvider &m_provider;
    qint64 m_customerId;
    ServerFieldErrors m_fieldErrors;
    bool m_saving = false;
    FormField *m_points = nullptr;
    FormField *m_reason = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
