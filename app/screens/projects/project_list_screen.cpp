#include "screens/projects/project_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/project_provider.h"
#include "screens/products/product_screen_kit.h"
#include "screens/projects/project_detail_screen.h"
#include "screens/projects/project_filter_dialog.h"
#include "screens/projects/project_form_screen.h"
#include "screens/projects/project_look.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"
#include "widgets/tap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kOwner = QStringLiteral("ProjectListScreen");
} // namespace

ProjectListScreen::ProjectListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<ProjectProvider>())
{
    setObjectName(QStringLiteral("ProjectListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายการโครงการ"));
    listpage::addMenus(m_scaffold, this);
    m_filterButton = m_scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"));
    m_filterButton->setObjectName(QStringLiteral("projectFilterButton"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { run(_showFilterDialog()); });
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("projectRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { run(m_state.load()); });

    QWidget *body = m_scaffold->body();
    auto *content = new QWidget(body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QFrame(content);
    strip->setObjectName(QStringLiteral("projectStrip"));
    AppTheme::setVariant(strip, QStringLiteral("panel"));
    auto *stripRow = new QHBoxLayout(strip);
    m_total = detailkit::line(QString(), QStringLiteral("strong"), strip);
    m_total->setObjectName(QStringLiteral("projectTotal"));
    stripRow->addWidget(m_total, 1);
    m_clearFilters = projectlook::iconButton(QStringLiteral("ล้างตัวกรอง"), QStringLiteral("clear"),
        QStringLiteral("projectClearFilters"), strip, QStringLiteral("text"));
    connect(m_clearFilters, &QPushButton::clicked, this, [this] { run(m_state.clearFilters()); });
    stripRow->addWidget(m_clearFilters);
    column->addWidget(strip);
    m_rows = listpage::makeRowsArea(content);
    column->addWidget(m_rows.scroll, 1);
    PaginationControls::Options paging;
    paging.showLabels = true;
    paging.itemsPerPageOptions = { 1, 10, 25, 50, 100 };
    m_paging = new PaginationControls(paging, content);
    m_paging->setObjectName(QStringLiteral("projectPaging"));
    connect(m_paging, &PaginationControls::pageChanged, this, [this](int page) { run(m_state.changePage(page)); });
    connect(m_paging, &PaginationControls::itemsPerPageChanged, this,
        [this](int size) { run(m_state.changePerPage(size)); });
    column->addWidget(m_paging);

    auto *empty = new QWidget(body);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        productkit::bigIcon(QStringLiteral("inbox"), AppTheme::kTextHint, empty), 0, Qt::AlignCenter);
    QLabel *emptyText = detailkit::line(QStringLiteral("ไม่มีโครงการ"), QStringLiteral("subtitle"), empty);
    emptyText->setObjectName(QStringLiteral("projectListEmpty"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    QPushButton *first = projectlook::iconButton(
        QStringLiteral("สร้างโครงการแรก"), QStringLiteral("add"), QStringLiteral("projectCreateFirst"), empty);
    connect(first, &QPushButton::clicked, this, [this] { run(_createProject()); });
    emptyColumn->addWidget(first, 0, Qt::AlignCenter);
    emptyColumn->addStretch(1);

    m_faces = listpage::makeStateFaces(body, content,
        listpage::StateTexts { QStringLiteral("projectList"), {}, QStringLiteral("ลองอีกครั้ง"), {}, {} }, empty);
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { run(m_state.load()); });
    m_scaffold->bodyLayout()->addWidget(m_faces.stack, 1);

    m_addButton = projectlook::iconButton(
        QStringLiteral("สร้างโครงการ"), QStringLiteral("add"), QStringLiteral("projectAddButton"), this);
    m_addButton->setMinimumHeight(AppTheme::kFabSize);
    m_addButton->setMinimumWidth(m_addButton->fontMetrics().horizontalAdvance(m_addButton->text())
        + 4 * AppTheme::kGapLarge + AppTheme::kIconSize);
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(_createProject()); });
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, m_faces.stack);

    connect(&m_state, &ProjectListState::changed, this, &ProjectListScreen::refresh);
    refresh();
    // The first load runs once the first frame is drawn.
    QTimer::singleShot(0, this, [this] { run(m_state.load()); });
}

ProjectListScreen::~ProjectListScreen() = default;

void ProjectListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void ProjectListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
}

QList<QFrame *> ProjectListScreen::cards() const
{
    return listpage::framesIn(m_rows.layout);
}

void ProjectListScreen::refresh()
{
    using Face = ProjectListState::Face;
    const Face face = m_state.face();
    m_faces.show(face == Face::loading, face == Face::failed ? m_state.error() : std::nullopt, face == Face::empty);
    if (m_faces.errorText && face == Face::failed)
        m_faces.errorText->setText(QStringLiteral("เกิดข้อผิดพลาด: ") + m_state.error().value_or(QString()));
    const bool filtered = m_state.hasActiveFilters();
    m_filterButton->setIcon(
        CustomIcons::materialIcon(filtered ? QStringLiteral("filter_alt") : QStringLiteral("filter_list"),
            AppTheme::kIconSize, QColor::fromRgba(filtered ? AppTheme::kAccentOrange : AppTheme::kOnPrimary)));
    m_filterButton->setToolTip(filtered ? QStringLiteral("กรองข้อมูล (มีการกรองอยู่)") : QStringLiteral("กรองข้อมูล"));
    m_total->setText(m_state.totalText());
    m_clearFilters->setVisible(filtered);
    m_paging->setVisible(m_state.totalPages() > 1);
    m_paging->setValues(m_state.page(), m_state.totalPages(), m_state.totalItems(), m_state.perPage());
    if (m_shown != m_state.projects() || cards().size() != m_state.projects().size()) {
        m_shown = m_state.projects();
        listpage::clearLayout(m_rows.layout);
        for (const Project &project : m_shown)
            m_rows.layout->addWidget(makeCard(project));
        m_rows.layout->addStretch(1);
    }
    m_addAnchor->place();
}

QWidget *ProjectListScreen::makeCard(const Project &project)
{
    projectlook::Card card = projectlook::tapCard(
        [this, project] { run(_viewProject(project)); }, QStringLiteral("projectCard"), m_rows.rows);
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
    const QPointer<ProjectListScreen> alive(this);
    const std::optional<ProjectListState::Filters> chosen
        = co_await core::askDialog(new ProjectFilterDialog(m_state.filters(), this));
    if (!alive || !chosen)
        co_return;
    co_await m_state.applyFilters(*chosen);
}

QCoro::Task<void> ProjectListScreen::_createProject()
{
    const QPointer<ProjectListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const core::RouteSettings settings { QStringLiteral("/project-form"), {} };
    QWidget *page = new ProjectFormScreen(m_scope, std::nullopt);
    co_await nav->pushForResult(page, settings);
    if (alive)
        co_await m_state.load();
}

QCoro::Task<void> ProjectListScreen::_viewProject(Project project)
{
    const QPointer<ProjectListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const core::RouteSettings settings { QStringLiteral("/project-detail"), QVariant::fromValue(project) };
    QWidget *page = new ProjectDetailScreen(m_scope, std::move(project));
    co_await nav->pushForResult(page, settings);
    if (alive)
        co_await m_state.load();
}
