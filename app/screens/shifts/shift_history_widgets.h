#pragma once
// The shift history's companions: FilterDialog, which edits a copy of the four filters (user for
// the management only, terminal, start and end date) and answers them on "ใช้งาน", and
// ShiftHistoryTile, one shift of the list, which asks for the shift's detail when tapped.
#include "core/ui/dialog_answer.h"
#include "models/shifts/shift_report.h"
#include "providers/shifts/shift_history_state.h"
#include "widgets/tap_frame.h"

class QComboBox;
class QPushButton;

class FilterDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterDialog)

public:
    using Answer = ShiftHistoryState::Filters;

    FilterDialog(const ShiftHistoryState &state, QWidget *parent = nullptr);

    std::optional<Answer> answer() const { return m_values; }
    const Answer &values() const { return m_values; }

private:
    void fillChoices();
    void showDates();
    QCoro::Task<void> pickDate(bool start);

    const ShiftHistoryState &m_state;
    Answer m_values;
    QComboBox *m_user = nullptr;
    QComboBox *m_terminal = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_apply = nullptr;
};

class ShiftHistoryTile final : public TapFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftHistoryTile)

public:
    explicit ShiftHistoryTile(const ShiftReport &shift, QWidget *parent = nullptr);

    // "HH:mm" hours (two digits at least) and minutes of a length in seconds.
    static QString durationText(qint64 seconds);

Q_SIGNALS:
    void opened(qint64 shiftId);

private:
    qint64 m_id = 0;
};
