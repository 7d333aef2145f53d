#pragma once
// The dialog that records cash put into or taken out of the drawer during the open shift: the
// direction, the amount and a reason, posted against the current shift and, when the shop logs
// dubious operations, written to that log. Accepted after a recording; rejected (no result) when
// cancelled or when no shift is open. Opened with open() from the selling screen; deletes itself
// when closed. While it records it cannot be closed, and a recorded movement is always reported.
// A movement of the shift whose answer was not definite fills the form, which stays locked, so
// the retry sends it again as it was.
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"

#include <QCoroTask>

class DubiousLogProvider;
class FormField;
class QPushButton;
class QLabel;
class QRadioButton;
class SettingsProvider;
class ShiftProvider;

namespace core {
class AppScope;
}

class DrawerCashDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawerCashDialog)

public:
    DrawerCashDialog(core::AppScope &scope, QWidget *parent);

    // Opens a new dialog over `parent` (not waiting for it).
    static DrawerCashDialog *show(core::AppScope &scope, QWidget *parent);

    QString operation() const { return m_operation; } // "in" or "out"
    void setOperation(const QString &operation);
    bool isSubmitting() const { return m_submitting; }

private:
    static constexpr int kReasonLimit = 200;

    QWidget *buildChoice(QRadioButton *button, const QString &icon, const QColor &color, const QString &subtitle);
    void refreshOperation();
    void setSubmitting(bool submitting);
    void lockToKept(qint64 shiftId);
    QCoro::Task<void> _submit();

    ShiftProvider &m_shifts;
    DubiousLogProvider &m_dubiousLogs;
    SettingsProvider &m_settings;
    QString m_operation = QStringLiteral("in");
    bool m_submitting = false;
    QLabel *m_keptText = nullptr;
    bool m_locked = false; // showing a kept movement that must be sent again as it was

    QRadioButton *m_in = nullptr;
    QRadioButton *m_out = nullptr;
    FormField *m_amount = nullptr;
    core::ReasonField *m_reason = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
};
