/*
 * Builds the frame of a project report and redraws it from m_state. Choosing a project runs
 * _selectProject(), which passes the choice to the state; the state's changed signal leads to
 * refresh(), which selects the visible face, updates the selector and lets the report's callback
 * fill the rows. The owning report registers that callback after construction, so the first
 * refresh() runs without it and the first load is put off to the event loop.
 */
#include "screens/projects/project_report_page.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "providers/projects/project_provider.h"
#include "screens/requisitions/choice_dialog.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget *reportNotice(const QString &icon, const QString &text, const QString &name, QWidget *parent)
{
    return emptypage::make(icon, text, QString(), name, parent).page;
}

} // namespace

ProjectReportPage::ProjectReportPage(
    core::AppScope &scope, ProjectReportState::Kind kind, const Texts &texts, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<ProjectProvider>(), kind)
{
    setObjectName(texts.objectName + QStringLiteral("Page"));
    m_scaffold = PageScaffold::fill(this, texts.title);
    listpage::addMenus(m_scaffold, this);
    QVBoxLayout *body = m_scaffold->bodyLayout();
    m_selector = projectlook::pickField(
        QStringLiteral("โครงการ"), QStringLiteral("business"), QStringLiteral("เลือกโครงการ"),
        texts.objectName + QStringLiteral("Project"), [this] { run(_selectProject()); }, m_scaffold->body());
    body->addWidget(m_selector.row);
    m_filters = new QWidget(m_scaffold->body());
    m_filterRow = new QHBoxLayout(m_filters);
    m_filterRow->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_filters);

    // refresh() uses the numeric value of ProjectReportState::Face as the page index, so the pages
    // must be added in the enum's order: spinner, failure, no project, rows, empty. A page
    // inserted between them would make the later faces show the wrong page.
    m_faces = new QStackedWidget(m_scaffold->body());
    listpage::addSpinnerPage(m_faces);
    auto *failed = new QWidget(m_faces);
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    failedColumn->addWidget(detailkit::bigIcon(QStringLiteral("error"), AppTheme::kDanger, failed), 0, Qt::AlignCenter);
    m_error = detailkit::plain(QString(), QString(), failed);
    m_error->setObjectName(texts.objectName + QStringLiteral("Error"));
    m_error->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(m_error);
    auto *retry = new QPushButton(QStringLiteral("ลองอีกครั้ง"), failed);
    retry->setObjectName(texts.objectName + QStringLiteral("Retry"));
    connect(retry, &QPushButton::clicked, this, [this] { run(m_state.load()); });
    failedColumn->addWidget(retry, 0, Qt::AlignCenter);
    failedColumn->addStretch(1);
    m_faces->addWidget(failed);
    m_faces->addWidget(reportNotice(QStringLiteral("business"), QStringLiteral("กรุณาเลือกโครงการ"),
        texts.objectName + QStringLiteral("NoProject"), m_faces));
    listpage::RowsArea rows = listpage::makeRowsArea(m_faces);
    m_rows = rows.layout;
    m_faces->addWidget(rows.scroll);
    m_faces->addWidget(
        reportNotice(QStringLiteral("inbox"), texts.emptyText, texts.objectName + QStringLiteral("Empty"), m_faces));
    body->addWidget(m_faces, 1);

    connect(&m_state, &ProjectReportState::changed, this, &ProjectReportPage::refresh);
    refresh();
    // Waits for the next turn of the event loop, by which time the report that creates this page
    // can have set its callback and connections. With `this` as context the call is dropped if the
    // page is destroyed first.
    QTimer::singleShot(0, this, [this] { run(m_state.loadProjects()); });
}

ProjectReportPage::~ProjectReportPage() = default;

// Nothing here waits for the task; what it achieves reaches the page through the state's changed
// signal.
void ProjectReportPage::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), objectName());
}

void ProjectReportPage::refresh()
{
    using Face = ProjectReportState::Face;
    const Face face = m_state.face();
    m_faces->setCurrentIndex(int(face));
    // Set on every refresh, also without an error, when just the prefix remains; that does not
    // show, as the label sits on the failure page.
    m_error->setText(QStringLiteral("เกิดข้อผิดพลาด: ") + m_state.error().value_or(QString()));
    m_selector.show(m_state.project() ? m_state.project()->name : QString());
    // The count keeps the bar hidden for a report that has added no filters, even with a project
    // chosen.
    m_filters->setVisible(m_state.project().has_value() && m_filterRow->count() > 0);
    // The rows are rebuilt for these two faces; during the others the old ones stay on their
    // hidden page. Clearing must come before m_fill because a fill callback may simply append,
    // which would repeat the cards at each change.
    if (face == Face::rows || face == Face::empty) {
        listpage::clearLayout(m_rows);
        if (m_fill)
            m_fill();
        // Added after the report's own rows, so that a short report keeps them at the top.
        m_rows->addStretch(1);
    }
}

QCoro::Task<void> ProjectReportPage::_selectProject()
{
    const QPointer<ProjectReportPage> alive(this);
    // The dialog answers with an index, so the list is copied before the wait and the entries are
    // built in its order. If the state loaded other projects meanwhile, index 2 would still mean
    // the third project the user saw.
    const QList<Project> choices = m_state.projectChoices();
    QList<ChoiceDialog::Entry> entries;
    for (const Project &project : choices)
        entries.append({ project.name, project.description.value_or(QString()), QStringLiteral("business"), {} });
    const ChoiceDialog::Options options { QStringLiteral("เลือกโครงการ"), QStringLiteral("reportProjectPicker"),
        QStringLiteral("ไม่พบโครงการ"), false };
    const std::optional<qsizetype> picked = co_await core::askDialog(new ChoiceDialog(options, entries, this));
    // The page may be gone after the wait, and m_state with it, so this is checked before the
    // state is touched. Closing the picker without a choice keeps the current project.
    if (!alive || !picked)
        co_return;
    co_await m_state.selectProject(choices.at(*picked));
}
