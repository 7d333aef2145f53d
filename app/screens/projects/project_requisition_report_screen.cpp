/*
 * Adds a status filter, a type filter and a clear button to a ProjectReportPage and fills its rows
 * with requisition cards. The page owns the state: a choice in a box goes to the state as a task,
 * and the state's changed signal then sets the boxes, so they show what the state holds. The page
 * connected to that signal first, so on each change it runs fill() where rows are due before the
 * lambda here updates the button and the boxes.
 */
#include "screens/projects/project_requisition_report_screen.h"

#include "models/projects/project.h"
#include "screens/projects/project_look.h"
#include "screens/projects/project_report_page.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ProjectRequisitionReportScreen::ProjectRequisitionReportScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectRequisitionReportScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ProjectReportPage(scope, ProjectReportState::Kind::requisitions,
        { QStringLiteral("projectRequisitionReport"), QStringLiteral("รายงานการเบิกของโครงการ"),
            QStringLiteral("ไม่มีรายการเบิก") },
        this);
    layout->addWidget(m_page);
    ProjectReportState &state = m_page->state();
    m_clear = m_page->scaffold()->addAction(QStringLiteral("filter_alt_off"), QStringLiteral("ล้างตัวกรอง"));
    m_clear->setObjectName(QStringLiteral("projectRequisitionReportClear"));
    connect(m_clear, &QToolButton::clicked, this, [this] { m_page->run(m_page->state().clearFilters()); });
    m_status = new QComboBox(m_page->filterBar());
    m_status->setObjectName(QStringLiteral("projectRequisitionReportStatus"));
    // This entry carries no data, so currentData() is invalid for it and the handler below passes
    // no filter. It must stay at index 0, which the changed handler selects when no filter is set.
    m_status->addItem(QStringLiteral("ทั้งหมด"));
    m_status->addItem(QStringLiteral("ร่าง"), QStringLiteral("draft"));
    m_status->addItem(QStringLiteral("อนุมัติแล้ว"), QStringLiteral("approved"));
    m_status->addItem(QStringLiteral("คืนแล้ว"), QStringLiteral("returned"));
    m_type = new QComboBox(m_page->filterBar());
    m_type->setObjectName(QStringLiteral("projectRequisitionReportType"));
    m_type->addItem(QStringLiteral("ทั้งหมด"));
    // The data are the type numbers the state filters by, with the same labels that
    // projectlook::typeLabel() gives for 1 and 2.
    m_type->addItem(QStringLiteral("ไม่ต้องคืน"), qint64(1));
    m_type->addItem(QStringLiteral("ต้องคืน"), qint64(2));
    // Both columns get a stretch of 1, so the two filters share the width of the bar evenly.
    for (const auto &[label, box] :
        { std::pair { QStringLiteral("สถานะ"), m_status }, std::pair { QStringLiteral("ประเภท"), m_type } }) {
        auto *column = new QVBoxLayout;
        column->addWidget(detailkit::line(label, QStringLiteral("fieldLabel"), m_page->filterBar()));
        column->addWidget(box);
        m_page->filterRow()->addLayout(column, 1);
    }
    // The activated signal comes from the user's choice and not from setCurrentIndex(). The
    // changed handler can therefore set the box without starting the filter task again, which
    // would loop with currentIndexChanged.
    connect(m_status, &QComboBox::activated, this, [this] {
        const QVariant data = m_status->currentData();
        m_page->run(
            m_page->state().setStatusFilter(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt));
    });
    connect(m_type, &QComboBox::activated, this, [this] {
        const QVariant data = m_type->currentData();
        m_page->run(
            m_page->state().setTypeFilter(data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt));
    });
    m_page->onChanged([this] { fill(); });
    connect(&state, &ProjectReportState::changed, this, [this] {
        const ProjectReportState &shown = m_page->state();
        m_clear->setVisible(shown.isFiltered());
        // Brings the box in line with the state: a filter of "approved" is found at index 2. For a
        // value the box does not have, findData() gives -1, which max() turns into 0, the entry
        // without a filter.
        m_status->setCurrentIndex(shown.statusFilter() ? std::max(0, m_status->findData(*shown.statusFilter())) : 0);
        m_type->setCurrentIndex(shown.typeFilter() ? std::max(0, m_type->findData(*shown.typeFilter())) : 0);
    });
    // The button follows isFiltered() from the first changed signal on; until then it has to be
    // hidden by hand.
    m_clear->setVisible(false);
}

ProjectRequisitionReportScreen::~ProjectRequisitionReportScreen() = default;

ProjectReportState &ProjectRequisitionReportScreen::state()
{
    return m_page->state();
}

// Called by the page after it has cleared the rows and before it adds the closing stretch, so this
// just appends cards in the state's order. With no requisitions it adds nothing, and the page's
// empty face carries the message.
void ProjectRequisitionReportScreen::fill()
{
    for (const Requisition &requisition : m_page->state().requisitions()) {
        auto *card = new QFrame(m_page);
        card->setObjectName(QStringLiteral("projectRequisitionCard"));
        QVBoxLayout *column = cardkit::column(card, AppTheme::kGap);
        auto *top = new QHBoxLayout;
        QLabel *status = detailkit::strong(
            projectlook::statusLabel(requisition.status), projectlook::statusColor(requisition.status), card);
        status->setObjectName(QStringLiteral("projectRequisitionStatus"));
        top->addWidget(status);
        top->addWidget(projectlook::typeBadge(requisition.type, card));
        top->addStretch(1);
        column->addLayout(top);
        // An absent and an empty description are treated alike, so neither leaves a blank line in
        // the card.
        if (requisition.description && !requisition.description->isEmpty())
            column->addWidget(detailkit::plain(*requisition.description, QString(), card));
        QHBoxLayout *last
            = projectlook::iconLine(QStringLiteral("event"), projectdates::shownDateTime(requisition.createdDatetime),
                AppTheme::kTextSecondary, QStringLiteral("muted"), QStringLiteral("projectRequisitionDate"), card);
        // The worker's line is nested in the date's row, so both stand side by side; without a
        // worker the date has the row to itself.
        if (requisition.workerName)
            last->addLayout(projectlook::iconLine(QStringLiteral("person"), *requisition.workerName,
                AppTheme::kTextSecondary, QStringLiteral("muted"), QStringLiteral("projectRequisitionWorker"), card));
        column->addLayout(last);
        // The card was created under the page; adding it here also moves it to the widget that
        // holds the rows.
        m_page->rows()->addWidget(card);
    }
}
