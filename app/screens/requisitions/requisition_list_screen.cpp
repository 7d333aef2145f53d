/*
 * Shows the requisitions as a list of cards on top of RecordListPage, with m_state as the source
 * of what is drawn. The constructor gives the base page the state and the two actions for
 * filtering and creating; refresh then passes the state to the frame and lets makeCard build a
 * card. A tap on a card opens the detail page and the create action opens the form. The list is
 * loaded again when such a page closes with true, and a chosen filter goes through m_state as
 * well.
 */
#include "screens/requisitions/requisition_list_screen.h"

#include "core/app_scope.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "models/projects/project.h"
#include "providers/projects/project_provider.h"
#include "providers/requisitions/requisition_provider.h"
#include "screens/projects/project_look.h"
#include "screens/projects/record_list_frame.h"
#include "screens/requisitions/requisition_detail_screen.h"
#include "screens/requisitions/requisition_filter_dialog.h"
#include "screens/requisitions/requisition_form_screen.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

// The base class is constructed before m_state, so start cannot be part of the base's
// construction; it is called in the body, where m_state exists. Both actions return their
// coroutine's task to the base page.
RequisitionListScreen::RequisitionListScreen(core::AppScope &scope, QWidget *parent)
    : RecordListPage(scope, QStringLiteral("RequisitionListScreen"),
        recordlist::Texts { QStringLiteral("requisition"), QStringLiteral("รายการเบิก-คืนสินค้า"),
            QStringLiteral("ไม่มีรายการเบิกสินค้า"), QStringLiteral("สร้างรายการเบิกแรก"), QStringLiteral("สร้างการเบิก") },
        parent)
    , m_state(scope.get<RequisitionProvider>(), scope.get<ProjectProvider>())
{
    start(
        m_state, [this] { return _showFilterDialog(); }, [this] { return _createRequisition(); });
}

RequisitionListScreen::~RequisitionListScreen() = default;

// The projects are loaded for the filter dialog. That task is started and not awaited, so the
// list's own first load begins without waiting for it.
void RequisitionListScreen::firstLoad()
{
    run(m_state.loadProjects());
    RecordListPage::firstLoad();
}

// Frame and cards are both drawn from m_state, and makeCard is called through the lambda for a
// requisition that needs a card.
void RequisitionListScreen::refresh()
{
    m_frame.show(m_state);
    m_frame.showCards<Requisition>(
        m_shown, m_state.requisitions(), [this](const Requisition &requisition) { return makeCard(requisition); });
}

// Builds one card from top to bottom: status and type, then project and description if there are
// any, then the date with the worker beside it.
QWidget *RequisitionListScreen::makeCard(const Requisition &requisition)
{
    // The lambda keeps its own copy of the requisition, so a tap does not depend on the list the
    // reference came from.
    projectlook::Card card = projectlook::tapCard([this, requisition] { run(_viewRequisition(requisition)); },
        QStringLiteral("requisitionCard"), m_frame.rows.rows);
    // One colour for both the status icon and the status text, so that the two agree.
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
    // Both a missing and an empty description are left out, which avoids a blank line in the card.
    if (requisition.description && !requisition.description->isEmpty()) {
        QLabel *description = detailkit::plain(*requisition.description, QStringLiteral("muted"), card.card);
        description->setObjectName(QStringLiteral("requisitionCardDescription"));
        // A maximum, not a fixed height: with a line spacing of 18 the label gets at most 40
        // pixels, about two lines, and a short text takes less.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 4);
        card.column->addWidget(description);
    }
    auto *last
        = projectlook::iconLine(QStringLiteral("event"), projectdates::shownDateTime(requisition.createdDatetime),
            AppTheme::kTextSecondary, QStringLiteral("muted"), QStringLiteral("requisitionCardDate"), card.card);
    // The worker is added inside the date's layout, so both share one line; without a worker the
    // date stands alone.
    if (requisition.workerName) {
        last->addLayout(projectlook::iconLine(QStringLiteral("person"), *requisition.workerName,
            AppTheme::kTextSecondary, QStringLiteral("muted"), QStringLiteral("requisitionCardWorker"), card.card));
    }
    card.column->addLayout(last);
    return card.card;
}

// The dialog starts from the filters now in force. Cancelling it leaves them as they are and loads
// nothing.
QCoro::Task<void> RequisitionListScreen::_showFilterDialog()
{
    const QPointer<RequisitionListScreen> alive(this);
    const std::optional<RequisitionListState::Filters> chosen
        = co_await core::askDialog(new RequisitionFilterDialog(m_state.filters(), m_state.projectChoices(), this));
    if (!alive || !chosen)
        co_return;
    co_await m_state.applyFilters(*chosen);
}

// The form pops with true after a successful save, and that answer brings the new requisition into
// the list through a fresh load.
QCoro::Task<void> RequisitionListScreen::_createRequisition()
{
    const core::RouteSettings settings { QStringLiteral("/requisition-form"), {} };
    QWidget *page = new RequisitionFormScreen(m_scope, std::nullopt);
    if (co_await core::openPage(this, page, settings))
        co_await m_state.load();
}

// Takes the requisition by value, so the coroutine owns it across the suspension while the detail
// page is open.
QCoro::Task<void> RequisitionListScreen::_viewRequisition(Requisition requisition)
{
    // The settings must be made before the next statement, which moves the requisition into the
    // page; in the other order the route would carry a moved-from value.
    const core::RouteSettings settings { QStringLiteral("/requisition-detail"), QVariant::fromValue(requisition) };
    QWidget *page = new RequisitionDetailScreen(m_scope, std::move(requisition));
    if (co_await core::openPage(this, page, settings))
        co_await m_state.load();
}
