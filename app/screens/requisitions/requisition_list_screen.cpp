#include "screens/requisitions/requisition_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "models/project.h"
#include "providers/project_provider.h"
#include "providers/requisition_provider.h"
#include "screens/products/product_screen_kit.h"
#include "screens/projects/project_look.h"
#include "screens/requisitions/requisition_detail_screen.h"
#include "screens/requisitions/requisition_filter_dialog.h"
#include "screens/requisitions/requisition_form_screen.h"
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
const QString kOwner = QStringLiteral("RequisitionListScreen");
} // namespace

RequisitionListScreen::RequisitionListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<RequisitionProvider>(), scope.get<ProjectProvider>())
{
    setObjectName(QStringLiteral("RequisitionListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายการเบิก-คืนสินค้า"));
    listpage::addMenus(m_scaffold, this);
    m_filterButton = m_scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"));
    m_filterButton->setObjectName(QStringLiteral("requisitionFilterButton"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { run(_showFilterDialog()); });
    QToolButton *reload = m_scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("requisitionRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { run(m_state.load()); });

    QWidget *body = m_scaffold->body();
    auto *content = new QWidget(body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QFrame(content);
    strip->setObjectName(QStringLiteral("requisitionStrip"));
    AppTheme::setVariant(strip, QStringLiteral("panel"));
    auto *stripRow = new QHBoxLayout(strip);
    m_total = detailkit::line(QString(), QStringLiteral("strong"), strip);
    m_total->setObjectName(QStringLiteral("requisitionTotal"));
    stripRow->addWidget(m_total, 1);
    m_clearFilters = projectlook::iconButton(QStringLiteral("ล้างตัวกรอง"), QStringLiteral("clear"),
        QStringLiteral("requisitionClearFilters"), strip, QStringLiteral("text"));
    connect(m_clearFilters, &QPushButton::clicked, this, [this] { run(m_state.clearFilters()); });
    stripRow->addWidget(m_clearFilters);
    column->addWidget(strip);
    m_rows = listpage::makeRowsArea(content);
    column->addWidget(m_rows.scroll, 1);
    PaginationControls::Options paging;
    paging.showLabels = true;
    paging.itemsPerPageOptions = { 1, 10, 25, 50, 100 };
    m_paging = new PaginationControls(paging, content);
    m_paging->setObjectName(QStringLiteral("requisitionPaging"));
    connect(m_paging, &PaginationControls::pageChanged, this, [this](int page) { run(m_state.changePage(page)); });
    connect(m_paging, &PaginationControls::itemsPerPageChanged, this,
        [this](int size) { run(m_state.changePerPage(size)); });
    column->addWidget(m_paging);

    auto *empty = new QWidget(body);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        productkit::bigIcon(QStringLiteral("inbox"), AppTheme::kTextHint, empty), 0, Qt::AlignCenter);
    QLabel *emptyText = detailkit::line(QStringLiteral("ไม่มีรายการเบิกสินค้า"), QStringLiteral("subtitle"), empty);
    emptyText->setObjectName(QStringLiteral("requisitionListEmpty"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    QPushButton *first = projectlook::iconButton(
        QStringLiteral("สร้างรายการเบิกแรก"), QStringLiteral("add"), QStringLiteral("requisitionCreateFirst"), empty);
    connect(first, &QPushButton::clicked, this, [this] { run(_createRequisition()); });
    emptyColumn->addWidget(first, 0, Qt::AlignCenter);
    emptyColumn->addStretch(1);

    m_faces = listpage::makeStateFaces(body, content,
        listpage::StateTexts { QStringLiteral("requisitionList"), {}, QStringLiteral("ลองอีกครั้ง"), {}, {} }, empty);
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { run(m_state.load()); });
    m_scaffold->bodyLayout()->addWidget(m_faces.stack, 1);

    m_addButton = projectlook::iconButton(
        QStringLiteral("สร้างการเบิก"), QStringLiteral("add"), QStringLiteral("requisitionAddButton"), this);
    m_addButton->setMinimumHeight(AppTheme::kFabSize);
    m_addButton->setMinimumWidth(m_addButton->fontMetrics().horizontalAdvance(m_addButton->text())
        + 4 * AppTheme::kGapLarge + AppTheme::kIconSize);
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(_createRequisition()); });
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, m_faces.stack);

    connect(&m_state, &RequisitionListState::changed, this, &RequisitionListScreen::refresh);
    refresh();
    // The first load runs once the first frame is drawn.
    QTimer::singleShot(0, this, [this] {
        run(m_state.loadProjects());
        run(m_state.load());
    });
}

RequisitionListScreen::~RequisitionListScreen() = default;

void RequisitionListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void RequisitionListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
}

QList<QFrame *> RequisitionListScreen::cards() const
{
    return listpage::framesIn(m_rows.layout);
}

void RequisitionListScreen::refresh()
{
    using Face = RequisitionListState::Face;
    const Face face = m_state.face();
    m_faces.show(face == Face::loading, face == Face::failed ? m_state.error() : std::nullopt, face == Face::empty);
    if (m_faces.errorText && face == Face::failed)
        m_faces.errorText->setText(QStringLiteral("เกิดข้อผิดพลาด: ") + m_state.error().value_or(QString()));
    const bool filtered = m_state.isFiltered();
    m_filterButton->setIcon(
        CustomIcons::materialIcon(filtered ? QStringLiteral("filter_alt") : QStringLiteral("filter_list"),
            AppTheme::kIconSize, QColor::fromRgba(filtered ? AppTheme::kAccentOrange : AppTheme::kOnPrimary)));
    m_total->setText(QStringLiteral("ทั้งหมด ") + QString::number(m_state.totalItems()) + QStringLiteral(" รายการ"));
    m_clearFilters->setVisible(filtered);
    m_paging->setVisible(m_state.totalPages() > 1);
    m_paging->setValues(m_state.page(), m_state.totalPages(), m_state.totalItems(), m_state.perPage());
    if (m_shown != m_state.requisitions() || cards().size() != m_state.requisitions().size()) {
        m_shown = m_state.requisitions();
        listpage::clearLayout(m_rows.layout);
        for (const Requisition &requisition : m_shown)
            m_rows.layout->addWidget(makeCard(requisition));
        m_rows.layout->addStretch(1);
    }
    m_addAnchor->place();
}

QWidget *RequisitionListScreen::makeCard(const Requisition &requisition)
{
    projectlook::Card card = projectlook::tapCard(
        [this, requisition] { run(_viewRequisition(requisition)); }, QStringLiteral("requisitionCard"), m_rows.rows);
    const QRgb tone = projectlook::statusColor(requisition.status);
    auto *top = new QHBoxLayout;
    top->addWidget(
        detailkit::iconLabel(projectlook::statusIcon(requisition.status), AppTheme::kIconSize, tone, card.card));
    QLabel *status = detailkit::strong(projectlook::statusLabel(requisition.status), tone, card.card);
    status->setObjectName(QStringLiteral("requisitionCardStatus"));
    top->addWidget(status);
    top->addWidget(projectlook::typeBadge(requisition.type, card.card));
    top->addStretch(1);
    top->addWidget(
        detailkit::iconLabel(QStringLiteral("chevron_right"), AppTheme::kIconSize, AppTheme::kTextHint, card.card));
    card.column->addLayout(top);
    if (requisition.projectName)
        card.column->addLayout(projectlook::iconLine(QStringLiteral("business"), *requisition.projectName,
            AppTheme::kTextSecondary, QString(), QStringLiteral("requisitionCardProject"), card.card));
    if (requisition.description && !requisition.description->isEmpty()) {
        QLabel *description = detailkit::plain(*requisition.description, QStringLiteral("muted"), card.card);
        description->setObjectName(QStringLiteral("requisitionCardDescription"));
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 4);
        card.column->addWidget(description);
    }
    auto *last
        = projectlook::iconLine(QStringLiteral("event"), projectdates::shownDateTime(requisition.createdDatetime),
            AppTheme::kTextSecondary, QStringLiteral("muted"), QStringLiteral("requisitionCardDate"), card.card);
    if (requisition.workerName) {
        last->addLayout(projectlook::iconLine(QStringLiteral("person"), *requisition.workerName,
            AppTheme::kTextSecondary, QStringLiteral("muted"), QStringLiteral("requisitionCardWorker"), card.card));
    }
    card.column->addLayout(last);
    return card.card;
}

QCoro::Task<void> RequisitionListScreen::_showFilterDialog()
{
    const QPointer<RequisitionListScreen> alive(this);
    const std::optional<RequisitionListState::Filters> chosen
        = co_await core::askDialog(new RequisitionFilterDialog(m_state.filters(), m_state.projectChoices(), this));
    if (!alive || !chosen)
        co_return;
    co_await m_state.applyFilters(*chosen);
}

QCoro::Task<void> RequisitionListScreen::_createRequisition()
{
    const QPointer<RequisitionListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const core::RouteSettings settings { QStringLiteral("/requisition-form"), {} };
    QWidget *page = new RequisitionFormScreen(m_scope, std::nullopt);
    co_await nav->pushForResult(page, settings);
    if (alive)
        co_await m_state.load();
}

QCoro::Task<void> RequisitionListScreen::_viewRequisition(Requisition requisition)
{
    const QPointer<RequisitionListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const core::RouteSettings settings { QStringLiteral("/requisition-detail"), QVariant::fromValue(requisition) };
    QWidget *page = new RequisitionDetailScreen(m_scope, std::move(requisition));
    co_await nav->pushForResult(page, settings);
    if (alive)
        co_await m_state.load();
}
