#include "screens/projects/responsible_worker_dialog.h"

#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/project_form_state.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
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
    column->addWidget(detailkit::line(QStringLiteral("ค้นหา"), QStringLiteral("fieldLabel"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("responsibleWorkerSearch"));
    m_search->setPlaceholderText(QStringLiteral("ชื่อหรือเบอร์โทร"));
    m_search->addAction(CustomIcons::materialIcon(
                            QStringLiteral("search"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kTextMedium)),
        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &ResponsibleWorkerDialog::showWorkers);
    column->addWidget(m_search);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(400);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_list);
    column->addWidget(scroll);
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

QList<QWidget *> ResponsibleWorkerDialog::rows() const
{
    QList<QWidget *> shown;
    for (QWidget *row : m_list->findChildren<QWidget *>(QStringLiteral("workerChoice"), Qt::FindDirectChildrenOnly))
        if (!row->isHidden())
            shown.append(row);
    return shown;
}

void ResponsibleWorkerDialog::choose(const Worker &worker)
{
    m_answer = worker;
    accept();
}

void ResponsibleWorkerDialog::showWorkers()
{
    listpage::clearLayout(m_listLayout);
    const QList<Worker> shown = ProjectFormState::filterWorkers(m_workers, m_search->text());
    if (shown.isEmpty()) {
        QLabel *none = detailkit::line(QStringLiteral("ไม่พบพนักงาน"), QStringLiteral("muted"), m_list);
        none->setObjectName(QStringLiteral("responsibleWorkerNone"));
        none->setAlignment(Qt::AlignCenter);
        m_listLayout->addStretch(1);
        m_listLayout->addWidget(none);
        m_listLayout->addStretch(1);
        return;
    }
    for (const Worker &worker : shown) {
        auto *row = new TapRow([this, worker] { choose(worker); }, m_list);
        row->setObjectName(QStringLiteral("workerChoice"));
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        auto *avatar = new QLabel(worker.name.isEmpty() ? QString() : worker.name.left(1), row);
        avatar->setTextFormat(Qt::PlainText);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setFixedSize(36, 36);
        AppTheme::setVariant(avatar, QStringLiteral("avatar"));
        line->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->addWidget(detailkit::line(worker.name, QStringLiteral("strong"), row));
        texts->addWidget(detailkit::line(worker.phone, QStringLiteral("muted"), row));
        line->addLayout(texts, 1);
        if (m_chosenId && *m_chosenId == worker.id && worker.id != 0)
            line->addWidget(
                detailkit::iconLabel(QStringLiteral("check_circle"), AppTheme::kIconSize, AppTheme::kSuccess, row));
        m_listLayout->addWidget(row);
    }
    m_listLayout->addStretch(1);
}
