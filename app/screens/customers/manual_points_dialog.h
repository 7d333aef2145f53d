#pragma once
// The dialog that gives a customer points or takes them away by hand, with a reason. It sends the
// adjustment itself and accepts once the server took it; refusals stay in the dialog (the
// server's field messages under their fields) with a snack bar over the window. While it sends it
// cannot be closed, so its caller always learns that the server applied the adjustment. An
// adjustment of the customer kept awaiting the server's answer fills it, locked: saving sends it
// again as it was kept.
#include "core/ui/dialog_answer.h"
#include "widgets/server_field_errors.h"

#include <QCoroTask>
#include <optional>

class CustomerProvider;
class FormField;
class QLabel;
class QPushButton;

class ManualPointsDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManualPointsDialog)

public:
    using Answer = double; // the points the server applied (negative: taken away)

    ManualPointsDialog(CustomerProvider &provider, qint64 customerId, QWidget *parent = nullptr);

    bool isSaving() const { return m_saving; }
    std::optional<double> answer() const { return m_applied; }

    QCoro::Task<void> save();

private:
    void refreshBusy();
    // Shows the customer's kept adjustment, if any, and locks the fields to it.
    void lockToKept();

    CustomerProvider &m_provider;
    qint64 m_customerId;
    ServerFieldErrors m_fieldErrors;
    bool m_saving = false;
    std::optional<double> m_applied;
    // An adjustment of this customer is kept awaiting its answer: the fields show it, locked.
    bool m_locked = false;
    QLabel *m_kept = nullptr;
    FormField *m_points = nullptr;
    FormField *m_reason = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
