#pragma once
// The add and edit dialogs of the worker screen: a name and a phone (each required; blanks count
// as filled and are kept as typed) and, when editing, the worker's active switch. They only
// answer the values; the screen runs the request after they closed.
#include "core/ui/dialog_answer.h"
#include "models/workers/worker.h"

#include <optional>

class FormField;
class QLabel;
class QPushButton;
class ToggleSwitch;

class WorkerDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerDialog)

public:
    struct Values
    {
        QString name;
        QString phone;
        bool isActive = true;
    };
    using Answer = Values;

    // Adding without a worker, editing with one.
    explicit WorkerDialog(std::optional<Worker> worker, QWidget *parent = nullptr);

    std::optional<Answer> answer() const;

private:
    void save();
    void showActive();

    FormField *m_name = nullptr;
    FormField *m_phone = nullptr;
    ToggleSwitch *m_active = nullptr;
    QLabel *m_activeText = nullptr;
    QPushButton *m_save = nullptr;
};
