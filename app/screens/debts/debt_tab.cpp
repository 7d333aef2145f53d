/*
 * Draws a page of debts by rebuilding its widgets from DebtTabState rather than patching them.
 * Clicks change the state, and those that alter which debts are listed also start _loadDebts; the
 * state's changed signal then runs rebuild, which refreshes the kept-payment banner, the top bar
 * and the cards. The kind given at construction decides which top bar exists and so which member
 * pointers are set. Dialogs and payments run as detached coroutines, and those that touch the tab
 * again after a dialog check first that it still exists.
 */
#include "screens/debts/debt_tab.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "models/debts/debt_records.h"
#include "providers/sales/sales_provider.h"
#include "screens/debts/debt_detail_screen.h"
#include "screens/debts/debt_dialogs.h"
#include "screens/debts/debt_view_kit.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/kept_write_banner.h"
#include "widgets/list_page_kit.h"
#include "widgets/tap_row.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every detached coroutine in this file is started under this one owner name, whichever kind of
// tab starts it.
const QString kOwner = QStringLiteral("DebtListScreen");

QToolButton *iconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setIcon(QIcon(CustomIcons::materialIcon(icon, AppTheme::kBarIconSize, QColor(AppTheme::kTextMedium))));
    AppTheme::setVariant(button, QStringLiteral("icon"));
    return button;
}

QLabel *iconOf(const QString &name, QWidget *parent, QRgb color = AppTheme::kTextHint)
{
    return detailkit::iconLabel(name, 16, color, parent);
}

} // namespace

// The order of the steps matters: buildTop reads the kind and the days from m_state, and the
// closing rebuild uses the top bar, m_faces and m_kept, so all of them must exist by then.
DebtTab::DebtTab(DebtTabState::Kind kind, core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new DebtTabState(kind, scope.get<SalesProvider>(), this))
{
    setObjectName(kind == DebtTabState::Kind::all ? QStringLiteral("allDebtsTab")
            : kind == DebtTabState::Kind::overdue ? QStringLiteral("overdueDebtsTab")
                                                  : QStringLiteral("dueSoonDebtsTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    buildTop(column);

    const bool all = kind == DebtTabState::Kind::all;
    // The empty text is left blank here because rebuild sets it from the state each time; only the
    // icon is fixed for the life of the tab.
    m_faces = debtview::pageFaces(this, QStringLiteral("debtList"), QString(),
        all ? QStringLiteral("receipt_long") : QStringLiteral("check_circle"));
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { core::runDetached(_loadDebts(), kOwner); });
    m_faces.rows->setContentsMargins(AppTheme::kPageMargin, AppTheme::kGap, AppTheme::kPageMargin, AppTheme::kGap);
    m_faces.rows->setSpacing(AppTheme::kGap);
    m_kept = new KeptWriteBanner(QStringLiteral("debtList"), this);
    connect(m_kept, &KeptWriteBanner::resendRequested, this, [this] { core::runDetached(_resendKept(), kOwner); });
    column->addWidget(m_kept);
    column->addWidget(m_faces.stack, 1);

    // The first rebuild is called by hand, so that the widgets show the state's starting values
    // before changed is first emitted.
    connect(m_state, &DebtTabState::changed, this, &DebtTab::rebuild);
    rebuild();
}

// Qt sends a show event each time the tab comes back into view, so m_started limits the automatic
// load to the first one. Later loads come from the retry button, filters, the days field or
// paging.
void DebtTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set before the load starts, so a second show event during a slow load does not start
    // another.
    m_started = true;
    core::runDetached(_loadDebts(), kOwner);
}

// Leaves some members null, depending on the kind. The all tab gets m_chips, m_clearButton and
// m_filterButton; the other two get the summary labels, and only the due-soon tab gets m_days and
// m_daysButton. Code that uses these members has to branch on the kind first, as rebuild does.
void DebtTab::buildTop(QVBoxLayout *column)
{
    m_top = new QFrame(this);
    auto *bar = new QHBoxLayout(m_top);
    const DebtTabState::Kind kind = m_state->kind();
    if (kind == DebtTabState::Kind::all) {
        m_top->setObjectName(QStringLiteral("debtFilterBar"));
        m_chips = new QHBoxLayout;
        bar->addLayout(m_chips, 1);
        m_clearButton = iconButton(
            QStringLiteral("clear"), QStringLiteral("ล้างตัวกรอง"), QStringLiteral("debtClearFilters"), m_top);
        // Clearing changes the filters in the state only; the load that follows fetches the list
        // that matches them.
        connect(m_clearButton, &QToolButton::clicked, this, [this] {
            m_state->clearFilters();
            core::runDetached(_loadDebts(), kOwner);
        });
        bar->addWidget(m_clearButton);
        m_filterButton = iconButton(
            QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"), QStringLiteral("debtFilterButton"), m_top);
        connect(
            m_filterButton, &QToolButton::clicked, this, [this] { core::runDetached(_showFilterDialog(), kOwner); });
        bar->addWidget(m_filterButton);
    } else {
        const bool overdue = kind == DebtTabState::Kind::overdue;
        m_top->setObjectName(overdue ? QStringLiteral("overdueBanner") : QStringLiteral("dueSoonBar"));
        AppTheme::setVariant(
            m_top, QStringLiteral("panel"), overdue ? QStringLiteral("error") : QStringLiteral("warning"));
        const QRgb tone = overdue ? AppTheme::kDanger : AppTheme::kWarningText;
        bar->addWidget(iconOf(overdue ? QStringLiteral("warning") : QStringLiteral("schedule"), m_top, tone));
        if (overdue) {
            bar->addWidget(debtview::colored(QStringLiteral("เลยกำหนด"), QColor(tone), true, m_top));
        } else {
            bar->addWidget(debtview::colored(QStringLiteral("ครบใน"), QColor(tone), true, m_top));
            // Starts from the state's own number of days, so the field and the first load agree.
            // Nothing writes to the field afterwards, so a rebuild does not disturb what the user
            // is typing.
            m_days = new QLineEdit(QString::number(m_state->days()), m_top);
            m_days->setObjectName(QStringLiteral("dueSoonDays"));
            m_days->setAlignment(Qt::AlignCenter);
            m_days->setMaximumWidth(72);
            bar->addWidget(m_days);
            bar->addWidget(debtview::colored(QStringLiteral("วัน"), QColor(tone), false, m_top));
            m_daysButton = new QPushButton(QStringLiteral("ค้นหา"), m_top);
            m_daysButton->setObjectName(QStringLiteral("dueSoonSearch"));
            AppTheme::setVariant(m_daysButton, QStringLiteral("warning"));
            bar->addWidget(m_daysButton);
            connect(m_daysButton, &QPushButton::clicked, this, &DebtTab::_applyDaysFilter);
            connect(m_days, &QLineEdit::returnPressed, this, &DebtTab::_applyDaysFilter);
        }
        bar->addStretch();
        // Both summary labels start empty and get their text in rebuildSummary.
        m_summaryAmount = debtview::colored(QString(), QColor(tone), true, m_top, AppTheme::kSubtitlePx);
        m_summaryAmount->setObjectName(QStringLiteral("debtSummaryAmount"));
        m_summaryCount = debtview::colored(QString(), QColor(tone), false, m_top);
        m_summaryCount->setObjectName(QStringLiteral("debtSummaryCount"));
        bar->addWidget(m_summaryAmount);
        bar->addWidget(m_summaryCount);
    }
    column->addWidget(m_top);
}

// Call it for the all tab only, since m_chips and m_clearButton are null on the others. The chips
// are thrown away and made again on each change; the clear and filter buttons lie outside m_chips
// and therefore survive.
void DebtTab::rebuildFilterBar()
{
    listpage::clearLayout(m_chips);
    const QList<std::pair<DebtTabState::Chip, QString>> chips = m_state->chips();
    if (chips.isEmpty())
        m_chips->addWidget(debtview::text(QStringLiteral("กรองข้อมูล"), QStringLiteral("muted"), m_top));
    debtview::addFilterChips<DebtTabState::Chip>(
        m_chips, chips, QStringLiteral("debtFilterChip"), m_top, this, [this](DebtTabState::Chip which) {
            m_state->clearFilter(which);
            core::runDetached(_loadDebts(), kOwner);
        });
    // Has to come after the chips, so that the spare width falls to their right and they stay
    // packed at the left.
    m_chips->addStretch();
    m_clearButton->setVisible(!m_state->filters().isEmpty());
}

// Call it for the overdue and due-soon tabs only, where the summary labels exist. Without a
// summary the overdue bar disappears as a whole, while the due-soon bar loses just its two labels:
// it holds the days field, which the user still needs for another search.
void DebtTab::rebuildSummary()
{
    const bool shown = m_state->summary().has_value();
    m_summaryAmount->setVisible(shown);
    m_summaryCount->setVisible(shown);
    if (m_state->kind() == DebtTabState::Kind::overdue)
        m_top->setVisible(shown);
    m_summaryAmount->setText(debts::baht(m_state->summaryAmount()));
    m_summaryCount->setText(QString::number(m_state->summaryCount()) + QStringLiteral(" รายการ"));
}

// Runs at construction and on every change of the state. The banner and the top bar are refreshed
// for each face, but cards are made only for the rows face.
void DebtTab::rebuild()
{
    m_kept->show(m_state->keptPaymentsText(), m_state->isPaying());
    if (m_state->kind() == DebtTabState::Kind::all)
        rebuildFilterBar();
    else
        rebuildSummary();
    const DebtTabState::Face face = m_state->face();
    // The cast ties Face to the order in which debtview::pageFaces stacks its pages: 0 spinner, 1
    // error, 2 empty, 3 rows. Reordering either side alone would show the wrong page.
    m_faces.show(int(face), m_state->error());
    m_faces.emptyText->setText(m_state->emptyText());
    // Cleared before the early return, so that old cards do not linger behind the spinner, error
    // or empty page.
    listpage::clearLayout(m_faces.rows);
    if (face != DebtTabState::Face::rows)
        return;
    // The widget inside the scroll area, used as parent for the widgets added below.
    QWidget *content = m_faces.rows->parentWidget();
    if (m_state->kind() == DebtTabState::Kind::all && m_state->selectableCount() > 0)
        m_faces.rows->addWidget(selectionBar());
    m_faces.rows->addWidget(debtview::countLine(m_state->countText(), QStringLiteral("debtCountLine"),
        m_state->pageText(), QStringLiteral("debtPageLine"), content));
    for (const Sale &sale : m_state->debts())
        m_faces.rows->addWidget(cardOf(sale));
    if (m_state->totalPages() > 1)
        m_faces.rows->addWidget(pagingBar());
    // Takes up the height left over when there are few cards, which would otherwise be spread over
    // the whole viewport.
    m_faces.rows->addStretch();
}

// Made afresh by each rebuild, so the text and tick come straight from the state. The cancel and
// pay buttons exist only while something is selected, which keeps the bulk payment out of reach
// with an empty selection.
QWidget *DebtTab::selectionBar()
{
    auto *bar = new QFrame(m_faces.rows->parentWidget());
    bar->setObjectName(QStringLiteral("debtSelectionBar"));
    AppTheme::setVariant(bar, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *row = new QHBoxLayout(bar);
    auto *all = new QCheckBox(m_state->selectionText(), bar);
    all->setObjectName(QStringLiteral("debtSelectAll"));
    all->setChecked(m_state->isAllSelected());
    // Listens to clicked, not toggled, because clicked is not emitted by setChecked: only the
    // user's own action reaches the state.
    connect(all, &QCheckBox::clicked, this, [this] { m_state->toggleAll(); });
    row->addWidget(all, 1);
    if (!m_state->selection().isEmpty()) {
        auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), bar);
        cancel->setObjectName(QStringLiteral("debtSelectionCancel"));
        AppTheme::setVariant(cancel, QStringLiteral("secondary"));
        connect(cancel, &QPushButton::clicked, this, [this] { m_state->clearSelection(); });
        auto *pay = new QPushButton(QStringLiteral("ชำระเงิน"), bar);
        pay->setObjectName(QStringLiteral("debtBulkPay"));
        AppTheme::setVariant(pay, QStringLiteral("success"));
        connect(pay, &QPushButton::clicked, this, [this] { core::runDetached(_showBulkPaymentDialog(), kOwner); });
        row->addWidget(cancel);
        row->addWidget(pay);
    }
    return bar;
}

// Builds one card; the kind decides its badge, its due line and which amount it shows. A sale
// without an id still gets a card, but tapping it does nothing and it never counts as selected.
QWidget *DebtTab::cardOf(const Sale &sale)
{
    const std::optional<qint64> id = sale.id;
    // The handler keeps a copy of the id, not the reference to the sale, because it runs long
    // after this call has returned.
    auto *card = new TapRow(
        [this, id] {
            if (id)
                _openDetail(*id);
        },
        m_faces.rows->parentWidget());
    card->setObjectName(QStringLiteral("debtCard"));
    const bool all = m_state->kind() == DebtTabState::Kind::all;
    const bool selected = id && m_state->isSelected(*id);
    AppTheme::setVariant(card, selected ? QStringLiteral("panel") : QStringLiteral("card"),
        selected ? QStringLiteral("info") : QString());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(
        AppTheme::kCardPadding, AppTheme::kGapMedium, AppTheme::kCardPadding, AppTheme::kGapMedium);
    auto *header = new QHBoxLayout;
    if (all && debts::isSelectable(sale)) {
        auto *tick = new QCheckBox(card);
        tick->setObjectName(QStringLiteral("debtCardCheck"));
        tick->setChecked(selected);
        // The id is dereferenced without a check here, so debts::isSelectable must accept only
        // sales that have one.
        connect(tick, &QCheckBox::clicked, this, [this, id] { m_state->toggle(*id); });
        header->addWidget(tick);
    }
    QLabel *bill = debtview::text(debts::billTitle(sale), QStringLiteral("title"), card);
    bill->setObjectName(QStringLiteral("debtCardBill"));
    header->addWidget(bill, 1);
    const QDateTime now = core::Clock::now();
    if (all) {
        QLabel *status = debtview::badge(debts::statusText(sale.status), debts::statusTone(sale.status), card);
        status->setObjectName(QStringLiteral("debtCardStatus"));
        header->addWidget(status);
    } else {
        // Either function may return no text, in which case the header has no days badge.
        const std::optional<QString> days = m_state->kind() == DebtTabState::Kind::overdue
            ? debts::overdueBadge(sale.dueDate, now)
            : debts::dueSoonBadge(sale.dueDate, now);
        if (days) {
            const debts::Tone tone
                = m_state->kind() == DebtTabState::Kind::overdue ? debts::Tone::red : debts::Tone::orange;
            QLabel *badge = debtview::badge(*days, tone, card);
            badge->setObjectName(QStringLiteral("debtCardDays"));
            header->addWidget(badge);
        }
    }
    column->addLayout(header);
    // Adds an icon and text row to the card; without a colour the text takes the muted look. The
    // label is returned so that a caller can name it, as the due date row does.
    const auto line = [card, column](const QString &icon, const QString &text, std::optional<QColor> color) {
        auto *row = new QHBoxLayout;
        row->addWidget(iconOf(icon, card));
        QLabel *label = color ? debtview::colored(text, *color, false, card)
                              : debtview::text(text, QStringLiteral("muted"), card);
        row->addWidget(label, 1);
        column->addLayout(row);
        return label;
    };
    line(QStringLiteral("calendar_today"),
        sale.createdAt ? sale.createdAt->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("ไม่ทราบวันที่"),
        std::nullopt);
    if (!all && sale.dueDate) {
        const QColor tone = debtview::colorOf(
            m_state->kind() == DebtTabState::Kind::overdue ? debts::Tone::red : debts::Tone::orange);
        line(QStringLiteral("event"),
            QStringLiteral("กำหนดชำระ: ") + sale.dueDate->date().toString(QStringLiteral("dd/MM/yyyy")), tone)
            ->setObjectName(QStringLiteral("debtCardDue"));
    }
    if (sale.customerName)
        line(QStringLiteral("person"), *sale.customerName, std::nullopt);
    column->addWidget(debtview::divider(card));
    // The all tab shows the sale's full total, the other two what is still owed. The two can
    // differ for one sale, for example after a part payment.
    if (all) {
        column->addWidget(debtview::row(
            QStringLiteral("ยอดรวมทั้งหมด"), debts::baht(sale.total), card, debtview::colorOf(debts::Tone::blue), true));
    } else {
        const QColor tone = debtview::colorOf(
            m_state->kind() == DebtTabState::Kind::overdue ? debts::Tone::red : debts::Tone::orange);
        column->addWidget(
            debtview::row(QStringLiteral("ยอดค้างชำระ"), debts::baht(debts::owedOf(sale)), card, tone, true));
    }
    return card;
}

QWidget *DebtTab::pagingBar()
{
    auto *bar = new QWidget(m_faces.rows->parentWidget());
    bar->setObjectName(QStringLiteral("debtPagingBar"));
    auto *previous = iconButton(QStringLiteral("chevron_left"), QString(), QStringLiteral("debtPreviousPage"), bar);
    auto *next = iconButton(QStringLiteral("chevron_right"), QString(), QStringLiteral("debtNextPage"), bar);
    // The arrows pass -1 or 1: on page 2 of 5, next calls setPage(3) and then loads. The handler
    // does no range check of its own, since layPagingBar disables the arrow that would leave the
    // range.
    debtview::layPagingBar(bar, previous, next,
        QStringLiteral("หน้า ") + QString::number(m_state->page()) + QStringLiteral(" จาก ")
            + QString::number(m_state->totalPages()),
        m_state->page(), m_state->totalPages(), this, [this](int step) {
            m_state->setPage(m_state->page() + step);
            core::runDetached(_loadDebts(), kOwner);
        });
    return bar;
}

// Touches no member after the wait. The outcome reaches the widgets through the state's changed
// signal, not through a return value.
QCoro::Task<void> DebtTab::_loadDebts()
{
    co_await m_state->load();
}

// Hands the raw text to the state, which decides whether it is a usable number. If it is refused,
// the user is told and no load starts, so the list stays as it was.
void DebtTab::_applyDaysFilter()
{
    if (!m_state->applyDays(m_days->text())) {
        core::showSnack(this, QStringLiteral("กรุณาระบุจำนวนวันที่ถูกต้อง"), core::SnackKind::Error, 4000);
        return;
    }
    core::runDetached(_loadDebts(), kOwner);
}

QCoro::Task<void> DebtTab::_showFilterDialog()
{
    const QPointer<DebtTab> alive(this);
    // Made before the wait: GCC 12 mishandles a temporary built inside a co_await expression.
    auto *dialog = new DebtFilterDialog(m_state->filters(), this);
    const std::optional<DebtTabState::Filters> applied = co_await core::askDialog(dialog);
    // The tab can be destroyed while the dialog is open, so alive is tested before m_state is
    // used. No value means that the dialog was left without applying, and the filters stay
    // unchanged.
    if (!alive || !applied)
        co_return;
    m_state->setFilters(*applied);
    co_await _loadDebts();
}

// Asks for a payment type, then pays the selected debts. The count and amount are read for the
// dialog before it opens; afterwards only the chosen type is passed on, and payBulk works from the
// state.
QCoro::Task<void> DebtTab::_showBulkPaymentDialog()
{
    const QPointer<DebtTab> alive(this);
    const int count = int(m_state->selectedDebts().size());
    if (count == 0)
        co_return;
    auto *dialog = new BulkPaymentDialog(count, m_state->bulkAmount(), this);
    const std::optional<int> type = co_await core::askDialog(dialog);
    if (!alive || !type)
        co_return;
    // A QCoro task starts as soon as it is called, so payBulk has already run to its first
    // suspension when payBehindProgress opens the progress dialog.
    co_await debtview::payBehindProgress(this, m_state->payBulk(*type));
}

QCoro::Task<void> DebtTab::_resendKept()
{
    co_await debtview::payBehindProgress(this, m_state->resendKept());
}

void DebtTab::_openDetail(qint64 id)
{
    // The detail screen is created only once a navigator has been found, so no screen without a
    // parent is left over when there is none.
    if (auto *navigator = core::Navigator::of(this))
        navigator->push(new DebtDetailScreen(m_scope, id));
}
