/*
 * Fills the shared record list page with project cards and opens the dialog or page that a button
 * or a tap asks for. The constructor gives the base page the state and two task starters;
 * refresh() writes the state into the frame and has makeCard() build the cards. The three
 * coroutines wait for an answer and then call m_state, which keeps the filters and the projects,
 * instead of changing the cards themselves.
 */
#include "screens/projects/project_list_screen.h"

#include "core/app_scope.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "providers/projects/project_provider.h"
#include "screens/projects/project_detail_screen.h"
#include "screens/projects/project_filter_dialog.h"
#include "screens/projects/project_form_screen.h"
#include "screens/projects/project_look.h"
#include "screens/projects/record_list_frame.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

ProjectListScreen::ProjectListScreen(core::AppScope &scope, QWidget *parent)
    : RecordListPage(scope, QStringLiteral("ProjectListScreen"),
        recordlist::Texts { QStringLiteral("project"), QStringLiteral("รายการโครงการ"), QStringLiteral("ไม่มีโครงการ"),
            QStringLiteral("สร้างโครงการแรก"), QStringLiteral("สร้างโครงการ") },
        parent)
    , m_state(scope.get<ProjectProvider>())
{
    // Runs in the constructor's body because m_state is a member of this class and does not exist
    // yet while the base class is being constructed.
    start(
        m_state, [this] { return _showFilterDialog(); }, [this] { return _createProject(); });
}

ProjectListScreen::~ProjectListScreen() = default;

void ProjectListScreen::refresh()
{
    m_frame.show(m_state);
    m_frame.showCards<Project>(
        m_shown, m_state.projects(), [this](const Project &project) { return makeCard(project); });
}

QWidget *ProjectListScreen::makeCard(const Project &project)
{
    // The lambda holds its own copy of the project, so a tap does not depend on m_state still
    // having that project in its list.
    projectlook::Card card = projectlook::tapCard(
        [this, project] { run(_viewProject(project)); }, QStringLiteral("projectCard"), m_frame.rows.rows);
    auto *top = new QHBoxLayout;
    QLabel *name = detailkit::line(project.name, QStringLiteral("title"), card.card);
    name->setObjectName(QStringLiteral("projectCardName"));
    top->addWidget(name, 1);
    top->addWidget(
        detailkit::iconLabel(QStringLiteral("chevron_right"), AppTheme::kIconSize, AppTheme::kTextHint, card.card));
    card.column->addLayout(top);
    if (project.description && !project.description->isEmpty()) {
        QLabel *description = detailkit::plain(*project.description, QStringLiteral("muted"), card.card);
        description->setObjectName(QStringLiteral("projectCardDescription"));
        // Limits the description to about two lines of text: with a line spacing of 20 pixels the
        // cap is 20 * 2 + 4 = 44, and a longer text is cut off instead of stretching the card.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 4);
        card.column->addWidget(description);
    }
    auto *dates = new QHBoxLayout;
    if (project.startDate)
        dates->addLayout(projectlook::iconLine(QStringLiteral("calendar_today"),
            QStringLiteral("เริ่ม: ") + projectdates::shownDate(project.startDate), AppTheme::kTextSecondary,
            QStringLiteral("muted"), QStringLiteral("projectCardStart"), card.card));
    if (project.endDate)
        dates->addLayout(projectlook::iconLine(QStringLiteral("event_available"),
            QStringLiteral("สิ้นสุด: ") + projectdates::shownDate(project.endDate), AppTheme::kTextSecondary,
            QStringLiteral("muted"), QStringLiteral("projectCardEnd"), card.card));
    // The stretch takes the spare width and keeps the dates at the left; with neither date set,
    // the row holds nothing else.
    dates->addStretch(1);
    card.column->addLayout(dates);
    if (project.responsibleWorkerName)
        card.column->addLayout(projectlook::iconLine(QStringLiteral("person"),
            QStringLiteral("ผู้รับผิดชอบ: ") + *project.responsibleWorkerName, AppTheme::kTextSecondary,
            QStringLiteral("muted"), QStringLiteral("projectCardWorker"), card.card));
    return card.card;
}

QCoro::Task<void> ProjectListScreen::_showFilterDialog()
{
    // The screen, and m_state with it, can be destroyed while the dialog is open, so the pointer
    // is checked before the state is used. A dialog without an answer leaves the filters as they
    // were.
    const QPointer<ProjectListScreen> alive(this);
    const std::optional<ProjectListState::Filters> chosen
        = co_await core::askDialog(new ProjectFilterDialog(m_state.filters(), this));
    if (!alive || !chosen)
        co_return;
    co_await m_state.applyFilters(*chosen);
}

QCoro::Task<void> ProjectListScreen::_createProject()
{
    const core::RouteSettings settings { QStringLiteral("/project-form"), {} };
    QWidget *page = new ProjectFormScreen(m_scope, std::nullopt);
    if (co_await core::openPage(this, page, settings))
        co_await m_state.load();
}

QCoro::Task<void> ProjectListScreen::_viewProject(Project project)
{
    // The settings must take their copy of the project before the next statement moves it into the
    // detail screen; in the other order the route could carry an emptied project.
    const core::RouteSettings settings { QStringLiteral("/project-detail"), QVariant::fromValue(project) };
    QWidget *page = new ProjectDetailScreen(m_scope, std::move(project));
    if (co_await core::openPage(this, page, settings))
        co_await m_state.load();
}
