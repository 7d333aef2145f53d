/*
 * Shows the shift history as a page driven by one state object, which the screen creates and owns.
 * User actions change the state and start a load; the state's change signal then leads to refresh,
 * which redraws the filter marks, the column of tiles and the paging from scratch. Nothing shown
 * is kept apart from the state, so refresh can run at any time and in any number. Tapping a tile
 * leaves for the detail page through the navigator.
 */
#include "screens/shifts/shift_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/shifts/shift_history_state.h"
#include "providers/shifts/shift_provider.h"
#include "providers/terminals/pos_terminal_provider.h"
#include "providers/users/user_provider.h"
#include "screens/shifts/shift_history_widgets.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ShiftListScreen");

} // namespace

ShiftListScreen::ShiftListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new ShiftHistoryState(scope.get<ShiftProvider>(), scope.get<AuthProvider>(), scope.get<UserProvider>(),
          scope.get<POSTerminalProvider>(), this))
{
    setObjectName(QStringLiteral("ShiftListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายงานประวัติกะ"));
    listpage::addMenus(scaffold, this);
    m_filterButton = listpage::addBarButton(scaffold, QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"),
        QStringLiteral("shiftFilterButton"), this, [this] { core::runDetached(openFilters(), kOwner); });
    // The badge is a child of the filter button and sits in no layout, hence the fixed size and
    // the explicit position over the icon.
    m_badge = detailkit::line(QString(), QStringLiteral("countDot"), m_filterButton);
    m_badge->setObjectName(QStringLiteral("shiftFilterBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFixedSize(16, 16);
    m_badge->move(20, 0);
    listpage::addBarButton(scaffold, QStringLiteral("refresh"), QStringLiteral("รีเฟรช"),
        QStringLiteral("shiftRefreshButton"), this, [this] { core::runDetached(m_state->loadData(), kOwner); });

    QVBoxLayout *body = scaffold->bodyLayout();
    m_statusBar = new QFrame(scaffold->body());
    m_statusBar->setObjectName(QStringLiteral("shiftFilterStatus"));
    AppTheme::setVariant(m_statusBar, QStringLiteral("panel"), QStringLiteral("info"));
    auto *statusRow = new QHBoxLayout(m_statusBar);
    auto *statusIcon = new QLabel(m_statusBar);
    statusIcon->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("filter_list"), AppTheme::kIconSize, QColor(AppTheme::kPrimaryDark)));
    statusRow->addWidget(statusIcon);
    m_statusText = detailkit::line(QString(), QStringLiteral("info"), m_statusBar);
    m_statusText->setObjectName(QStringLiteral("shiftFilterStatusText"));
    m_statusText->setWordWrap(true);
    statusRow->addWidget(m_statusText, 1);
    m_clearFilters = new QToolButton(m_statusBar);
    m_clearFilters->setObjectName(QStringLiteral("shiftFilterStatusClear"));
    m_clearFilters->setToolTip(QStringLiteral("เคลียร์ตัวกรอง"));
    m_clearFilters->setAutoRaise(true);
    m_clearFilters->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    m_clearFilters->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kPrimaryDark)));
    // The filters are dropped first and the load is started after, so the new request is made with
    // the cleared state.
    connect(m_clearFilters, &QToolButton::clicked, this, [this] {
        m_state->clearFilters();
        core::runDetached(m_state->loadData(), kOwner);
    });
    statusRow->addWidget(m_clearFilters);
    body->addWidget(m_statusBar);

    m_content = new QStackedWidget(scaffold->body());
    // The spinner has to be added before the column: refresh picks the pages by number, 0 while
    // loading and 1 for the content.
    listpage::addSpinnerPage(m_content);
    const PageScaffold::Column column = PageScaffold::scrollingColumn(m_content);
    m_column = column.content;
    m_columnLayout = column.layout;
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(AppTheme::kGap);
    m_content->addWidget(column.scroll);
    body->addWidget(m_content, 1);

    PaginationControls::Options paging;
    m_paging = new PaginationControls(paging, scaffold->body());
    m_paging->setObjectName(QStringLiteral("shiftPaging"));
    // The state takes the new page before the load begins; the page size below follows the same
    // order.
    connect(m_paging, &PaginationControls::pageChanged, this, [this](int page) {
        m_state->setPage(page);
        core::runDetached(m_state->loadData(), kOwner);
    });
    connect(m_paging, &PaginationControls::itemsPerPageChanged, this, [this](int size) {
        m_state->setPerPage(size);
        core::runDetached(m_state->loadData(), kOwner);
    });
    body->addWidget(m_paging);

    // Connected ahead of the first load, so that its change and failure signals find their
    // receivers.
    connect(m_state, &ShiftHistoryState::changed, this, &ShiftListScreen::refresh);
    connect(m_state, &ShiftHistoryState::historyFailed, this,
        [this](const QString &message) { core::showSnack(this, message, core::SnackKind::Info); });
    // Gives the badge, the bar and the paging their first texts and visibility before any data has
    // been asked for.
    refresh();
    core::afterFrame(this, [this] { core::runDetached(m_state->loadData(), kOwner); });
}

ShiftListScreen::~ShiftListScreen() = default;

// Waits for the dialog's answer, then applies it and loads the history again. The state is touched
// only when an answer came back, so a cancelled dialog leaves the filters and the list as they
// were.
QCoro::Task<void> ShiftListScreen::openFilters()
{
    // The screen may be gone by the time the dialog closes; m_state belongs to it, so the guard is
    // tested before the state is used.
    const QPointer<ShiftListScreen> alive(this);
    const std::optional<ShiftHistoryState::Filters> chosen = co_await core::askDialog(new FilterDialog(*m_state, this));
    if (!alive || !chosen)
        co_return;
    m_state->applyFilters(*chosen);
    co_await m_state->loadHistory();
}

// Without a navigator above the screen a tap does nothing. The id travels as a qint64 inside the
// QVariant that goes with the route.
void ShiftListScreen::openShift(qint64 shiftId)
{
    if (core::Navigator *nav = core::Navigator::of(this))
        nav->pushNamed(QStringLiteral("/shift-detail"), QVariant::fromValue<qint64>(shiftId));
}

// Redraws everything that depends on the state. The badge and the filter bar hang on the same
// test, so they appear and vanish together.
void ShiftListScreen::refresh()
{
    const ShiftHistoryState::Filters &filters = m_state->filters();
    m_badge->setVisible(filters.any());
    m_badge->setText(QString::number(filters.activeCount()));
    m_statusBar->setVisible(filters.any());
    m_statusText->setText(m_state->statusText());

    // The old card, tiles and stretch go first; otherwise each change would append a second set
    // below them. During a load the column stays empty behind the spinner.
    listpage::clearLayout(m_columnLayout);
    if (m_state->isLoading()) {
        m_content->setCurrentIndex(0);
    } else {
        // The summary may be missing while rows exist, and the other way round, so the card and
        // the list are decided separately.
        if (m_state->summary()) {
            QFrame *card = cardkit::card(m_column);
            card->setObjectName(QStringLiteral("shiftSummaryCard"));
            // Relies on the card coming with a QVBoxLayout; with another kind the cast would give
            // null and the next line would fail.
            auto *cardColumn = qobject_cast<QVBoxLayout *>(card->layout());
            cardColumn->addWidget(detailkit::line(QStringLiteral("สรุปภาพรวม"), QStringLiteral("subtitle"), card));
            auto *grid = new QGridLayout;
            // Values and the items below are matched by position, so summaryValues must return at
            // least four texts in the order of these labels. Adding or moving a figure means
            // changing both, as well as the loop's bound.
            const QStringList values = m_state->summaryValues();
            const struct
            {
                QString icon;
                QString label;
            } items[] = { { QStringLiteral("event_note"), QStringLiteral("จำนวนกะ") },
                { QStringLiteral("payments"), QStringLiteral("ยอดขายรวม") },
                { QStringLiteral("schedule"), QStringLiteral("ชั่วโมงทำงาน") },
                { QStringLiteral("trending_up"), QStringLiteral("เฉลี่ยต่อกะ") } };
            for (int i = 0; i < 4; ++i) {
                auto *item = new QHBoxLayout;
                auto *icon = new QLabel(card);
                icon->setPixmap(CustomIcons::materialIcon(items[i].icon, 28, QColor(AppTheme::kPrimary)));
                item->addWidget(icon);
                auto *texts = new QVBoxLayout;
                auto *value = detailkit::line(values.at(i), QStringLiteral("headline"), card);
                value->setObjectName(QStringLiteral("shiftSummaryValue%1").arg(i));
                texts->addWidget(value);
                texts->addWidget(detailkit::line(items[i].label, QStringLiteral("caption"), card));
                item->addLayout(texts, 1);
                // Two figures per row: i = 0 and 1 land in row 0, 2 and 3 in row 1, with the
                // remainder giving the column.
                grid->addLayout(item, i / 2, i % 2);
            }
            cardColumn->addLayout(grid);
            m_columnLayout->addWidget(card);
        }
        if (m_state->rows().isEmpty()) {
            auto *empty = detailkit::line(QStringLiteral("ไม่พบประวัติกะ"), QStringLiteral("subtitle"), m_column);
            empty->setObjectName(QStringLiteral("shiftListEmpty"));
            empty->setAlignment(Qt::AlignCenter);
            m_columnLayout->addWidget(empty);
        }
        for (const ShiftReport &row : m_state->rows()) {
            auto *tile = new ShiftHistoryTile(row, m_column);
            // Tiles are made anew at each refresh, so the connection is too; it ends when its tile
            // is deleted.
            connect(tile, &ShiftHistoryTile::opened, this, &ShiftListScreen::openShift);
            m_columnLayout->addWidget(tile);
        }
        // The stretch takes up the spare height, so a few tiles stay at the top at their own size.
        m_columnLayout->addStretch(1);
        m_content->setCurrentIndex(1);
    }
    // Paging is hidden during a load and for an empty result, yet its values are set regardless,
    // so they are current when it shows again.
    m_paging->setVisible(!m_state->isLoading() && !m_state->rows().isEmpty());
    m_paging->setValues(m_state->page(), m_state->totalPages(), m_state->totalRecords(), m_state->perPage());
}
