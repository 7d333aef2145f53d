/*
 * Lets the user pick the worker for the current cart, through a compact field and a searchable
 * dialog. The field loads the workers once, when it is built, and gives the dialog a copy of the
 * list on each click. The choice travels back through a callback into the cart, whose change
 * signal makes the field redraw itself. The selected worker therefore lives in the cart alone, and
 * a change made elsewhere shows up here in the same way.
 */
#include "screens/selling/worker_selection.h"

#include "core/app_scope.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_frame.h"
#include "icons/custom_icons.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/counter_tool_rules.h"
#include "providers/selling/worker_choices.h"
#include "providers/workers/worker_provider.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/shift_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const core::Logger kLog { QStringLiteral("WorkerSelectionDropdown") };

} // namespace

// ---- The dialog ----

WorkerSelectionDialog::WorkerSelectionDialog(QList<Worker> workers, Select onSelect, QWidget *parent)
    : QDialog(parent)
    , m_workers(std::move(workers))
    , m_filtered(m_workers)
    , m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("WorkerSelectionDialog"));
    // The dialog is freed once it is accepted or closed, so nothing may rely on it after choose
    // returns to the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("เลือกผู้ปฏิบัติงาน"));
    resize(500, 600);
    core::DialogFrame frame(this, QStringLiteral("เลือกผู้ปฏิบัติงาน"));
    frame.addCloseButton(QStringLiteral("closeButton"), AppTheme::kIconSize, true);
    QVBoxLayout *column = frame.column();
    column->setSpacing(AppTheme::kGapMedium);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("workerSearchField"));
    m_search->setPlaceholderText(QStringLiteral("ค้นหาชื่อหรือเบอร์โทร"));
    m_search->addAction(
        CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextHint)),
        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &WorkerSelectionDialog::_filterWorkers);
    column->addWidget(m_search);

    m_none = new QPushButton(QStringLiteral("ไม่ระบุผู้ปฏิบัติงาน"), this);
    m_none->setObjectName(QStringLiteral("noWorkerButton"));
    AppTheme::setVariant(m_none, QStringLiteral("secondary"));
    // An empty optional is a real answer here, meaning no worker. It goes through the same
    // callback as a picked one, whereas closing the dialog calls nothing.
    connect(m_none, &QPushButton::clicked, this, [this] { choose(std::nullopt); });
    column->addWidget(m_none);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("workerList"));
    m_list->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    // The row number is an index into m_filtered, not m_workers. After a search that leaves only
    // the fifth worker, row 0 must give that worker.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_filtered.size())
            choose(m_filtered.at(row));
    });
    column->addWidget(m_list, 1);

    // The list and this empty state share the same place: both have stretch 1, and _filterWorkers
    // shows exactly one of them.
    m_emptyState = new QWidget(this);
    auto *emptyColumn = new QVBoxLayout(m_emptyState);
    auto *emptyIcon = new QLabel(m_emptyState);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(CustomIcons::materialIcon(QStringLiteral("person_off"), 48, QColor(AppTheme::kTextHint)));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyIcon);
    m_empty = shiftui::label(QString(), QStringLiteral("muted"), m_emptyState);
    m_empty->setObjectName(QStringLiteral("workerEmptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    column->addWidget(m_emptyState, 1);
    // An empty search fills the list for the first time and also settles which of the two areas is
    // visible.
    _filterWorkers(QString());
}

// Filters the full list afresh on each change of the text, so deleting a character brings workers
// back. m_filtered and the rows are replaced together, which keeps the row lookup in the click
// handler valid.
void WorkerSelectionDialog::_filterWorkers(const QString &search)
{
    m_filtered = counterrules::filterWorkers(m_workers, search);
    m_list->clear();
    const QIcon person(
        CustomIcons::materialIcon(QStringLiteral("person"), AppTheme::kBarIconSize, QColor(AppTheme::kPrimary)));
    // The const view avoids detaching, and so copying, the shared list during the loop.
    for (const Worker &worker : std::as_const(m_filtered))
        new QListWidgetItem(person, worker.name + u'\n' + worker.phone, m_list);
    const bool empty = m_filtered.isEmpty();
    m_list->setVisible(!empty);
    m_emptyState->setVisible(empty);
    // An empty result without a search text means there are no workers to show; with one, the
    // search found nothing. The two cases get different messages.
    m_empty->setText(search.isEmpty() ? QStringLiteral("ไม่พบผู้ปฏิบัติงาน") : QStringLiteral("ไม่พบผลการค้นหา"));
}

// The worker arrives by value, so it stays valid whatever the callback does. The callback runs
// before accept, and the test is needed because calling an empty std::function throws.
void WorkerSelectionDialog::choose(std::optional<Worker> worker)
{
    if (m_onSelect)
        m_onSelect(std::move(worker));
    accept();
}

// ---- The choice ----

WorkerSelectionDropdown::WorkerSelectionDropdown(core::AppScope &scope, QWidget *parent)
    : QFrame(parent)
    , m_cart(scope.get<CartProvider>())
    , m_provider(scope.get<WorkerProvider>())
{
    setObjectName(QStringLiteral("workerSelectionDropdown"));
    AppTheme::setVariant(this, QStringLiteral("panel"), QStringLiteral("neutral"));
    setFixedHeight(AppTheme::kTouchTarget);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::kGap, 0, 0, 0);
    m_badge = new QLabel(this);
    row->addWidget(m_badge);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("workerName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumWidth(40);
    // With the Ignored policy a long name does not widen the field: the label takes what the row
    // has left, but at least 40 pixels. The tooltip set in refresh gives the whole name.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_name, 1);
    m_spinner = new BusyIndicator(QColor(AppTheme::kPrimary), 16, this);
    row->addWidget(m_spinner);
    m_arrow = new QLabel(this);
    m_arrow->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("arrow_drop_down"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    row->addWidget(m_arrow);
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::VLine);
    row->addWidget(m_separator);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("clearWorkerButton"));
    m_clear->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    m_clear->setIcon(CustomIcons::materialIcon(QStringLiteral("close"), 16, QColor(AppTheme::kTextMedium)));
    // Only the cart is changed, and the field redraws through the cart's signal. The button
    // handles its own mouse events, so clearing does not open the dialog as well.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_cart.clearWorker(); });
    row->addWidget(m_clear);
    // Connected before the first refresh and before loading, so a change of the cart during the
    // load is shown too.
    connect(&m_cart, &core::ChangeNotifier::changed, this, &WorkerSelectionDropdown::refresh);
    refresh();
    core::runDetached(_loadWorkers(), kLog.className());
}

QString WorkerSelectionDropdown::shownText() const
{
    return m_name->text();
}

// Redraws the field from the cart's worker and m_loading. The spinner and the arrow replace each
// other, and the separator and clear button appear only when there is a worker to clear.
void WorkerSelectionDropdown::refresh()
{
    const std::optional<Worker> &worker = m_cart.selectedWorker();
    m_badge->setPixmap(CustomIcons::materialIcon(
        QStringLiteral("badge"), AppTheme::kIconSize, QColor(worker ? AppTheme::kPrimary : AppTheme::kTextHint)));
    const QString text = worker ? worker->name : QStringLiteral("เลือกผู้ปฏิบัติงาน");
    m_name->setText(text);
    m_name->setToolTip(worker ? worker->name : QString());
    AppTheme::setVariant(m_name, worker ? QString() : QStringLiteral("muted"));
    m_spinner->setVisible(m_loading);
    m_arrow->setVisible(!m_loading);
    m_separator->setVisible(worker.has_value());
    m_clear->setVisible(worker.has_value());
}

// Clicks on the labels also arrive here, since a plain QLabel passes mouse events on to its
// parent. Buttons other than the left one do nothing.
void WorkerSelectionDropdown::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        _showWorkerSelectionDialog();
}

// Returns null while the workers are loading, as the list would not be ready. Otherwise it opens
// the dialog without blocking and returns it, and the caller must not assume it outlives its
// closing.
WorkerSelectionDialog *WorkerSelectionDropdown::_showWorkerSelectionDialog()
{
    if (m_loading)
        return nullptr;
    // The callback holds a guarded pointer to the cart and not the field itself, so a choice made
    // after the cart is gone has no effect.
    QPointer<CartProvider> cart(&m_cart);
    auto *dialog = new WorkerSelectionDialog(
        m_workers,
        [cart](std::optional<Worker> worker) {
            if (cart)
                cart->selectWorker(std::move(worker));
        },
        this);
    dialog->open();
    return dialog;
}

// Runs from the constructor and suspends during the load, so the field may be destroyed before it
// resumes. The guarded pointer is checked before any member is touched.
QCoro::Task<void> WorkerSelectionDropdown::_loadWorkers()
{
    const QPointer<WorkerSelectionDropdown> self(this);
    m_loading = true;
    refresh();
    std::optional<QList<Worker>> workers = co_await workerchoices::load(&m_provider);
    if (!self)
        co_return;
    // Without a result the current list stays, which is empty after this single load, and the
    // dialog then shows its message for no workers.
    if (workers)
        m_workers = std::move(*workers);
    // Cleared only after the list is in place, so the first click that is let through sees the
    // loaded workers. The refresh then swaps the spinner for the arrow.
    m_loading = false;
    refresh();
}
