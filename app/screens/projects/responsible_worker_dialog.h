#pragma once
// The project form's picker of the responsible worker: a search by name or phone over the workers
// given, a check on the chosen one; a tap answers that worker, "ล้างการเลือก" an empty worker
// (id 0), "ยกเลิก" nothing.
#include "core/ui/dialog_answer.h"
#include "models/workers/worker.h"
#include "screens/projects/project_look.h"

#include <QList>
#include <optional>

class QLineEdit;

class ResponsibleWorkerDialog final : public core::AnswerDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsibleWorkerDialog)

public:
    using Answer = Worker;

    ResponsibleWorkerDialog(QList<Worker> workers, std::optional<qint64> chosenId, QWidget *parent);

    std::optional<Answer> answer() const { return m_answer; }

private:
    void showWorkers();
    void choose(const Worker &worker);

    QList<Worker> m_workers;
    std::optional<qint64> m_chosenId;
    std::optional<Worker> m_answer;
    QLineEdit *m_search = nullptr;
    projectlook::PickerRows m_rows;
};
