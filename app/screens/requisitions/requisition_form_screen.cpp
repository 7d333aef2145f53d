/*
 * Builds the requisition form once in the constructor and from then on keeps it in step with
 * m_state, which holds the entered data apart from the description text. A tap starts one of the
 * underscore coroutines, which asks a dialog and writes the answer into m_state; the changed
 * signal then brings refresh, which redraws the fields, the pages and, when they differ, the row
 * cards. Loading starts from the event loop after construction, and saving closes the page with
 * true. Because the screen can go while a dialog or request is awaited, the coroutines check that
 * it still exists before touching it again.
 */
#include "screens/requisitions/requisition_form_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/dialog_frame.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/product_provider.h"
#include "providers/projects/project_provider.h"
#include "providers/requisitions/requisition_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/workers/worker_provider.h"
#include "screens/requisitions/choice_dialog.h"
#include "screens/requisitions/requisition_row_dialogs.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_picker_dialog.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tag_kit.h"
#include "widgets/tap_row.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Passed to core::runDetached with every task this screen starts.
const QString kOwner = QStringLiteral("RequisitionFormScreen");

// The index of the entry picked in a choice dialog over `screen`; nothing when cancelled or when
// the screen went meanwhile.
QCoro::Task<std::optional<qsizetype>> askRequisitionChoice(
    QWidget *screen, ChoiceDialog::Options options, QList<ChoiceDialog::Entry> entries)
{
    // The guard must be taken before the co_await, since the raw pointer alone cannot tell
    // afterwards whether the screen still exists.
    const QPointer<QWidget> alive(screen);
    const std::optional<qsizetype> picked = co_await core::askDialog(new ChoiceDialog(options, entries, screen));
    // The callers hold no guard of their own: an empty answer makes them return before they reach
    // m_state, so this check covers them too.
    if (!alive)
        co_return std::nullopt;
    co_return picked;
}

// The time of day after a day was picked; nothing when cancelled.
QCoro::Task<std::optional<QTime>> pickRequisitionTime(QWidget *parent, QTime initial)
{
    // The dialog is built here from plain widgets, with edit as its child, so the read function
    // below is valid only as long as the dialog lives.
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("requisitionTimeDialog"));
    dialog->setModal(true);
    core::DialogFrame frame(dialog, QStringLiteral("เลือกเวลา"));
    auto *edit = new QTimeEdit(initial, dialog);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    frame.column()->addWidget(edit);
    frame.addCancel(QStringLiteral("ยกเลิก"), QStringLiteral("requisitionTimeCancel"));
    QPushButton *ok = frame.addAction(QStringLiteral("ตกลง"), QStringLiteral("requisitionTimeOk"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // Turns an accepted dialog into its answer by reading the time edit; the optional return type
    // is what askDialog is given here, although this reader has a value every time.
    const std::function<std::optional<QTime>()> read = [edit]() -> std::optional<QTime> { return edit->time(); };
    co_return co_await core::askDialog<QTime>(dialog, read);
}

} // namespace

// The optional requisition moves straight into m_state, and the title follows m_state.isEdit().
// The list's create button passes no requisition. All widgets that refresh touches must be built
// before the refresh call near the end.
RequisitionFormScreen::RequisitionFormScreen(
    core::AppScope &scope, std::optional<Requisition> requisition, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(RequisitionFormState::Holders { scope.get<ProjectProvider>(), scope.get<WorkerProvider>(),
                  scope.get<StockLocationProvider>(), scope.get<ProductProvider>(), scope.get<RequisitionProvider>() },
          std::move(requisition))
{
    setObjectName(QStringLiteral("RequisitionFormScreen"));
    m_scaffold
        = PageScaffold::fill(this, m_state.isEdit() ? QStringLiteral("แก้ไขการเบิก") : QStringLiteral("สร้างการเบิกใหม่"));
    m_save = m_scaffold->addAction(QStringLiteral("save"), QStringLiteral("บันทึก"));
    m_save->setObjectName(QStringLiteral("requisitionSaveButton"));
    m_save->setText(QStringLiteral("บันทึก"));
    m_save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The coroutine starts running at the call and hands back its task at the first suspension;
    // run then takes over that task, because a click handler cannot await it.
    connect(m_save, &QToolButton::clicked, this, [this] { run(_save()); });
    // Takes the place of the save button while m_state is busy; refresh shows exactly one of the
    // two.
    m_saving = new BusyIndicator(QColor::fromRgba(AppTheme::kOnPrimary), 20, this);
    m_scaffold->addActionWidget(m_saving);

    // The order of the pages matters: the spinner comes first as index 0 and the form second as
    // index 1, and refresh addresses both by these numbers.
    m_stack = new QStackedWidget(m_scaffold->body());
    listpage::addSpinnerPage(m_stack);
    auto *form = new QWidget(m_stack);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);

    auto *types = new QHBoxLayout;
    auto *group = new QButtonGroup(form);
    m_consumable = new QRadioButton(QStringLiteral("ไม่ต้องคืน\nวัสดุสิ้นเปลือง"), form);
    m_consumable->setObjectName(QStringLiteral("requisitionTypeConsumable"));
    m_returnable = new QRadioButton(QStringLiteral("ต้องคืน\nอุปกรณ์/เครื่องมือ"), form);
    m_returnable->setObjectName(QStringLiteral("requisitionTypeReturnable"));
    // The ids are the type values themselves: a click hands 1 or 2 to setType, and refresh
    // compares type() with 2 to choose the button to check.
    group->addButton(m_consumable, 1);
    group->addButton(m_returnable, 2);
    // idClicked answers to clicks and not to setChecked, so the setChecked call in refresh does
    // not come back here and set the type again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_state.setType(id); });
    types->addWidget(m_consumable, 1);
    types->addWidget(m_returnable, 1);
    column->addLayout(types);
    m_project = projectlook::pickField(
        QStringLiteral("โครงการ"), QStringLiteral("business"), QStringLiteral("เลือกโครงการ (ถ้ามี)"),
        QStringLiteral("requisitionProjectField"), [this] { run(_selectProject()); }, form);
    column->addWidget(m_project.row);
    auto *pair = new QHBoxLayout;
    m_worker = projectlook::pickField(
        QStringLiteral("ผู้เบิก"), QStringLiteral("person"), QStringLiteral("เลือกผู้เบิก"),
        QStringLiteral("requisitionWorkerField"), [this] { run(_selectWorker()); }, form);
    m_location = projectlook::pickField(
        QStringLiteral("สถานที่เก็บ *"), QStringLiteral("place"), QStringLiteral("เลือกสถานที่"),
        QStringLiteral("requisitionLocationField"), [this] { run(_selectLocation()); }, form);
    pair->addWidget(m_worker.row, 1);
    pair->addWidget(m_location.row, 1);
    column->addLayout(pair);
    // The placeholder is empty because refresh fills this field from m_state.created() on each
    // pass, unlike the three pickers above, whose choice may be unset.
    m_created = projectlook::pickField(
        QStringLiteral("วันที่-เวลา"), QStringLiteral("event"), QString(), QStringLiteral("requisitionCreatedField"),
        [this] { run(_selectDateTime()); }, form);
    column->addWidget(m_created.row);
    column->addWidget(detailkit::line(QStringLiteral("รายละเอียด"), QStringLiteral("fieldLabel"), form));
    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("requisitionDescription"));
    m_description->setPlaceholderText(QStringLiteral("กรอกรายละเอียดเพิ่มเติม (ถ้ามี)"));
    // Room for two lines of text plus 16 pixels for the frame and margins; with a line spacing of
    // 20 the box is 56 high.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(m_description);

    // Index 0 is the notice for an empty list and index 1 the scrolling cards; refresh switches by
    // these numbers, so the notice has to be added first.
    m_rowsStack = new QStackedWidget(form);
    const emptypage::Parts empty = emptypage::make(
        QStringLiteral("inventory_2"), QString(), QStringLiteral("ยังไม่มีรายการสินค้า"), QString(), m_rowsStack);
    empty.hint->setObjectName(QStringLiteral("requisitionNoRows"));
    m_rowsStack->addWidget(empty.page);
    listpage::RowsArea rows = listpage::makeRowsArea(m_rowsStack);
    // Kept because rebuildRows clears and refills this layout, and also takes the parent of new
    // cards from it.
    m_rows = rows.layout;
    rows.rows->setObjectName(QStringLiteral("requisitionRowList"));
    m_rowsStack->addWidget(rows.scroll);
    column->addWidget(m_rowsStack, 1);
    m_stack->addWidget(form);
    m_scaffold->bodyLayout()->addWidget(m_stack, 1);

    m_add = projectlook::iconButton(
        QStringLiteral("เพิ่มสินค้า"), QStringLiteral("add"), QStringLiteral("requisitionAddRow"), this);
    m_add->setMinimumHeight(AppTheme::kFabSize);
    // The width is computed from the label so that the text is not cut: the text's own width, one
    // icon, and four large gaps.
    m_add->setMinimumWidth(
        m_add->fontMetrics().horizontalAdvance(m_add->text()) + 4 * AppTheme::kGapLarge + AppTheme::kIconSize);
    connect(m_add, &QPushButton::clicked, this, [this] { run(_addRow()); });
    // The button floats over m_stack instead of sitting in a layout, so nothing moves it by
    // itself; resizeEvent and refresh both call place(). The anchor must exist before the first
    // refresh below.
    m_addAnchor = FloatingButtonAnchor::attach(m_add, m_stack);

    // The one route from data to widgets: the handlers change m_state and leave the redrawing to
    // this signal.
    connect(&m_state, &RequisitionFormState::changed, this, &RequisitionFormScreen::refresh);
    refresh();
    // The loads start once the first frame is drawn.
    QTimer::singleShot(0, this, [this] { run(_start()); });
}

RequisitionFormScreen::~RequisitionFormScreen() = default;

// Takes over a coroutine nobody awaits. The task is moved because a QCoro task cannot be copied.
void RequisitionFormScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// The base class handles the event first, then the add button is put back in its place for the new
// size.
void RequisitionFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
}

// Redraws everything from m_state and can run any number of times; it asks nothing of the caller
// about what changed. The description is left out on purpose of typing: it is filled once in
// _start and read in _save.
void RequisitionFormScreen::refresh()
{
    const bool busy = m_state.isBusy();
    // The spinner replaces the form only when an edit is busy and has no rows yet. A new
    // requisition shows its form at once, and an edit that already has rows keeps the form in view
    // while it saves.
    m_stack->setCurrentIndex(busy && m_state.isEdit() && m_state.rows().isEmpty() ? 0 : 1);
    // Hiding the button while busy also keeps a second save from being started by another click.
    m_save->setVisible(!busy);
    m_saving->setVisible(busy);
    // A new requisition whose save was not answered is sent again as it was: the form stays as it is.
    m_stack->widget(1)->setEnabled(!m_state.isLocked());
    (m_state.type() == 2 ? m_returnable : m_consumable)->setChecked(true);
    // An unset project, worker or location is passed on as an empty string, so a field does not
    // keep the name of an earlier choice.
    m_project.show(m_state.project() ? m_state.project()->name : QString());
    m_worker.show(m_state.worker() ? m_state.worker()->name : QString());
    m_location.show(m_state.location() ? m_state.location()->name : QString());
    m_created.show(m_state.created().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    // Cards are rebuilt only when the rows really differ, so picking a worker or a date leaves
    // them standing.
    if (m_shownRows != m_state.rows())
        rebuildRows();
    m_rowsStack->setCurrentIndex(m_state.rows().isEmpty() ? 0 : 1);
    // Called on every pass and not just on a resize, since the pages below the floating button may
    // have been switched.
    m_addAnchor->place();
}

// Replaces all cards instead of patching single ones. Each card captures its index, so after
// removing row 0 of three the cards for the old rows 1 and 2 must be made anew as 0 and 1.
void RequisitionFormScreen::rebuildRows()
{
    // The copy is taken first: the cards are built from it, and refresh compares against it next
    // time.
    m_shownRows = m_state.rows();
    listpage::clearLayout(m_rows);
    for (qsizetype i = 0; i < m_shownRows.size(); ++i)
        m_rows->addWidget(rowCard(i, m_shownRows.at(i), m_rows->parentWidget()));
    // The stretch takes up the spare height, so a few cards stay together at the top instead of
    // spreading out.
    m_rows->addStretch(1);
}

// Builds the card of one row. The tap and the remove button both act on m_state through the
// captured index, which holds because rebuildRows makes new cards whenever the rows change.
QFrame *RequisitionFormScreen::rowCard(qsizetype index, const RequisitionRow &row, QWidget *parent)
{
    projectlook::Card card
        = projectlook::tapCard([this, index] { run(_editRow(index)); }, QStringLiteral("requisitionRowCard"), parent);
    auto *top = new QHBoxLayout;
    QLabel *name = detailkit::line(row.productName, QStringLiteral("strong"), card.card);
    name->setObjectName(QStringLiteral("requisitionRowName"));
    top->addWidget(name, 1);
    auto *remove = new QToolButton(card.card);
    remove->setObjectName(QStringLiteral("requisitionRowRemove"));
    AppTheme::setVariant(remove, QStringLiteral("icon"));
    remove->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor::fromRgba(AppTheme::kDanger)));
    connect(remove, &QToolButton::clicked, this, [this, index] { m_state.removeRow(index); });
    top->addWidget(remove);
    card.column->addLayout(top);
    auto *chips = new QHBoxLayout;
    // A row counts as packaged only with a name that is present and not empty. The unit tag and
    // the total at the end depend on this same flag, so they appear together or not at all.
    const bool packaged = row.packagingName && !row.packagingName->isEmpty();
    if (packaged) {
        // The pieces per package are cut to a whole number, not rounded: 12.9 is shown as 12, and
        // a missing value as 0.
        QLabel *unit = tagkit::tag(*row.packagingName + QStringLiteral(" (")
                + QString::number(qint64(std::trunc(row.perPackage.value_or(0)))) + QStringLiteral(" ชิ้น/แพ็ค)"),
            QStringLiteral("warning"), card.card);
        unit->setObjectName(QStringLiteral("requisitionRowUnit"));
        chips->addWidget(unit);
    }
    QLabel *count
        = tagkit::tag(QStringLiteral("จำนวน: ") + numfmt::formatQuantity(row.quantity) + QStringLiteral(" ชิ้น"),
            QStringLiteral("primary"), card.card);
    count->setObjectName(QStringLiteral("requisitionRowCount"));
    chips->addWidget(count);
    if (packaged) {
        QLabel *base = detailkit::line(u'(' + numfmt::formatQuantity(row.baseQuantity()) + QStringLiteral(" ชิ้นรวม)"),
            QStringLiteral("muted"), card.card);
        base->setObjectName(QStringLiteral("requisitionRowBase"));
        chips->addWidget(base);
    }
    chips->addStretch(1);
    card.column->addLayout(chips);
    return card.card;
}

// Loads what the form needs and then fills the description, which refresh does not do.
QCoro::Task<void> RequisitionFormScreen::_start()
{
    const QPointer<RequisitionFormScreen> alive(this);
    const std::optional<QString> failure = co_await m_state.start();
    if (!alive)
        co_return;
    // Runs after a failure as well, so the field shows what the state holds either way; the
    // failure is reported afterwards.
    m_description->setPlainText(m_state.description());
    if (failure)
        core::showSnack(this, *failure, core::SnackBarHost::Kind::Error);
}

// The product dialog returns a finished row, quantity and packaging included, so there is nothing
// left to ask here. Cancelling leaves the rows untouched.
QCoro::Task<void> RequisitionFormScreen::_addRow()
{
    const QPointer<RequisitionFormScreen> alive(this);
    const std::optional<RequisitionRow> row
        = co_await core::askDialog(new RequisitionProductDialog(m_state.productChoices(), this));
    if (!alive || !row)
        co_return;
    m_state.addRow(*row);
}

QCoro::Task<void> RequisitionFormScreen::_editRow(qsizetype index)
{
    const QPointer<RequisitionFormScreen> alive(this);
    // The index comes from a card and is checked against the current rows before it is used to
    // read one.
    if (index < 0 || index >= m_state.rows().size())
        co_return;
    // A copy and not a reference, because the coroutine suspends below and the list may be changed
    // in the meantime.
    const RequisitionRow current = m_state.rows().at(index);
    const std::optional<RequisitionRow> row
        = co_await core::askDialog(new RequisitionRowDialog(current.productId, current.productName, current, this));
    if (!alive || !row)
        co_return;
    m_state.replaceRow(index, *row);
}

// The pattern of the three pickers: copy the choices, make one entry for each in the same order,
// and use the picked index on that copy. Picking entry 2 thus gives choices.at(2), even if the
// provider's list changed while the dialog was open.
QCoro::Task<void> RequisitionFormScreen::_selectProject()
{
    const QList<Project> choices = m_state.projectChoices();
    QList<ChoiceDialog::Entry> entries;
    for (const Project &project : choices)
        entries.append({ project.name, project.description.value_or(QString()), QStringLiteral("business"), {} });
    const ChoiceDialog::Options options { QStringLiteral("เลือกโครงการ"), QStringLiteral("requisitionProjectPicker"),
        QStringLiteral("ไม่พบโครงการ"), true };
    const std::optional<qsizetype> picked = co_await askRequisitionChoice(this, options, entries);
    if (!picked)
        co_return;
    m_state.setProject(choices.at(*picked));
}

QCoro::Task<void> RequisitionFormScreen::_selectWorker()
{
    // The entries below must keep this order with none skipped, since the dialog answers with a
    // position and not with a worker.
    const QList<Worker> choices = m_state.workerChoices();
    QList<ChoiceDialog::Entry> entries;
    for (const Worker &worker : choices)
        entries.append({ worker.name, worker.phone, {}, {} });
    const ChoiceDialog::Options options { QStringLiteral("เลือกผู้เบิก"), QStringLiteral("requisitionWorkerPicker"),
        QStringLiteral("ไม่พบพนักงาน"), false };
    const std::optional<qsizetype> picked = co_await askRequisitionChoice(this, options, entries);
    if (!picked)
        co_return;
    m_state.setWorker(choices.at(*picked));
}

QCoro::Task<void> RequisitionFormScreen::_selectLocation()
{
    // Held across the dialog for the same reason as in the other pickers: the answer is an index
    // into this very list.
    const QList<StockLocation> choices = m_state.locationChoices();
    QList<ChoiceDialog::Entry> entries;
    for (const StockLocation &location : choices)
        entries.append({ location.name, location.description.value_or(QString()), QStringLiteral("place"),
            location.isDefault ? QStringLiteral("ค่าเริ่มต้น") : QString() });
    const ChoiceDialog::Options options { QStringLiteral("เลือกสถานที่เก็บ"), QStringLiteral("requisitionLocationPicker"),
        QStringLiteral("ไม่พบสถานที่เก็บ"), false };
    const std::optional<qsizetype> picked = co_await askRequisitionChoice(this, options, entries);
    if (!picked)
        co_return;
    m_state.setLocation(choices.at(*picked));
}

// Asks for the day first and the time second, and writes both in one go. Cancelling the time
// dialog drops the picked day too, so created never holds a new day with an old time.
QCoro::Task<void> RequisitionFormScreen::_selectDateTime()
{
    const QPointer<RequisitionFormScreen> alive(this);
    const QDate today = core::Clock::today();
    const QDateTime current = m_state.created();
    // The day can be picked from 365 days before today to 365 days after it.
    const std::optional<QDate> day
        = co_await DatePickerDialog::pick(this, current.date(), today.addDays(-365), today.addDays(365));
    if (!alive || !day)
        co_return;
    // Only hour and minute are offered: a current time of 14:37:52 opens the dialog at 14:37.
    const std::optional<QTime> time
        = co_await pickRequisitionTime(this, QTime(current.time().hour(), current.time().minute()));
    if (!alive || !time)
        co_return;
    // Seconds are set to zero, matching the field, which shows no seconds.
    m_state.setCreated(core::Clock::at(*day, QTime(time->hour(), time->minute(), 0)));
}

// Hands the description to the state at the moment of saving, as typed text is not passed on
// before. A successful save closes the page; a failed one leaves it open with its input.
QCoro::Task<void> RequisitionFormScreen::_save()
{
    const QPointer<RequisitionFormScreen> alive(this);
    const Outcome outcome = co_await m_state.save(m_description->toPlainText());
    if (!alive)
        co_return;
    if (outcome.ok) {
        // The host is looked up before the pop, while this page is still in its place in the
        // widget tree; the message is then shown through that pointer and outlasts the page.
        core::SnackBarHost *bar = core::SnackBarHost::of(this);
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
        if (bar)
            bar->show(outcome.message, core::SnackBarHost::Kind::Success);
        co_return;
    }
    // An empty message means there is nothing to tell. With no rows the message appears as a
    // warning, otherwise as an error.
    if (!outcome.message.isEmpty())
        core::showSnack(this, outcome.message,
            m_state.rows().isEmpty() ? core::SnackBarHost::Kind::Warning : core::SnackBarHost::Kind::Error);
}
