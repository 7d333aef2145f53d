/*
 * Lets the user pick one worker from a list that narrows while they type. Each edit of the search
 * text rebuilds the rows through showWorkers(), and both a tapped row and the clear button end in
 * choose(), which stores the answer and closes the dialog. Closing it otherwise leaves the answer
 * unset.
 */
#include "screens/projects/responsible_worker_dialog.h"

#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/projects/project_form_state.h"
#include "screens/projects/project_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ResponsibleWorkerDialog::ResponsibleWorkerDialog(QList<Worker> workers, std::optional<qint64> chosenId, QWidget *parent)
    : core::AnswerDialog(parent)
    , m_workers(std::move(workers))
    , m_chosenId(chosenId)
{
    setObjectName(QStringLiteral("responsibleWorkerDialog"));
    setModal(true);
    setMinimumWidth(480);
    core::DialogFrame frame(this, QStringLiteral("เลือกผู้รับผิดชอบ"));
    QVBoxLayout *column = frame.column();
    m_search = projectlook::addPickerSearch(
        column, QStringLiteral("responsibleWorkerSearch"), QStringLiteral("ชื่อหรือเบอร์โทร"), this);
    m_search->addAction(CustomIcons::materialIcon(
                            QStringLiteral("search"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kTextMedium)),
        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &ResponsibleWorkerDialog::showWorkers);
    m_rows = projectlook::addPickerRows(column, 400, this);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("responsibleWorkerCancel"));
    QPushButton *clear = frame.addAction(
        QStringLiteral("ล้างการเลือก"), QStringLiteral("responsibleWorkerClear"), QStringLiteral("text"));
    connect(clear, &QPushButton::clicked, this, [this] {
        Worker none;
        none.id = 0;
        none.name.clear();
        none.phone.clear();
        choose(none);
    });
    showWorkers();
}

// The answer is stored before accept(), because accept() emits the signals on which a caller may
// read answer().
void ResponsibleWorkerDialog::choose(const Worker &worker)
{
    m_answer = worker;
    accept();
}

void ResponsibleWorkerDialog::showWorkers()
{
    listpage::clearLayout(m_rows.layout);
    // The filter runs over the full m_workers each time, not over the rows on show, so deleting a
    // character can bring workers back.
    const QList<Worker> shown = ProjectFormState::filterWorkers(m_workers, m_search->text());
    if (shown.isEmpty()) {
        m_rows.showNone(QStringLiteral("ไม่พบพนักงาน"), QStringLiteral("responsibleWorkerNone"));
        m_rows.layout->addStretch(1);
        return;
    }
    for (const Worker &worker : shown) {
        // The tap handler holds its own copy of the worker, since shown is gone once this method
        // returns.
        auto *row = new TapRow([this, worker] { choose(worker); }, m_rows.list);
        row->setObjectName(QStringLiteral("workerChoice"));
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        line->addWidget(projectlook::avatar(worker.name, QString(), row));
        auto *texts = new QVBoxLayout;
        texts->addWidget(detailkit::line(worker.name, QStringLiteral("strong"), row));
        texts->addWidget(detailkit::line(worker.phone, QStringLiteral("muted"), row));
        line->addLayout(texts, 1);
        // Id 0 stands for no worker, as in the clear button's answer, so a chosenId of 0 puts no
        // check on a row; with chosenId 7 the row of worker 7 gets it.
        if (m_chosenId && *m_chosenId == worker.id && worker.id != 0)
            line->addWidget(
                detailkit::iconLabel(QStringLiteral("check_circle"), AppTheme::kIconSize, AppTheme::kSuccess, row));
        m_rows.layout->addWidget(row);
    }
    m_rows.layout->addStretch(1);
}
