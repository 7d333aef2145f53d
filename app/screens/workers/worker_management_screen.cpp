/*
 * Shows the workers in a list that grows as it is scrolled, with a search, a status filter and
 * dialogs to add, edit and delete. Requests go through WorkerManagementState, and its changed
 * signal brings each result back to refresh, which redraws the page from the state. The operations
 * therefore do not redraw anything themselves; they only report success or failure. Dialogs and
 * requests are awaited in coroutines, which test that the page still exists before they go on.
 */
#include "screens/workers/worker_management_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/workers/worker_management_state.h"
#include "providers/workers/worker_provider.h"
#include "screens/workers/worker_dialog.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tag_kit.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

const QString kOwner = QStringLiteral("WorkerManagementScreen");
constexpr int kWorkerAvatar = 44;
// How close to the end of the list the next page is asked for.
constexpr int kLoadMoreDistance = 200;

// Takes the first character in upper case, so "somchai" gives S, and W when the name is empty. The
// colour tells active from inactive.
QPixmap workerAvatar(const QString &name, bool active)
{
    return listpage::letterBadge(name.isEmpty() ? QStringLiteral("W") : name.left(1).toUpper(), kWorkerAvatar,
        active ? AppTheme::kAccentGreen : AppTheme::kTextHint);
}

// Three cases, not two: no filter, active only and inactive only each have an icon, so the button
// shows what is chosen while its menu is closed.
QString workerFilterIcon(const std::optional<bool> &filter)
{
    if (!filter)
        return QStringLiteral("filter_list");
    return *filter ? QStringLiteral("filter_alt") : QStringLiteral("filter_alt_off");
}

} // namespace

// Widgets come first, then the connection to the state, then a first drawing and last the load.
// refresh uses the rows, the faces and both add buttons, so none of them may be created after it
// is connected.
WorkerManagementScreen::WorkerManagementScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new WorkerManagementState(scope.get<WorkerProvider>(), scope.get<AuthProvider>(), this))
{
    setObjectName(QStringLiteral("WorkerManagementScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการผู้ปฏิบัติงาน"));
    listpage::addMenus(scaffold, this);

    // The icon starts from the state's filter; later chooseFilter keeps it in step.
    m_filterButton = scaffold->addAction(workerFilterIcon(m_state->statusFilter()), QStringLiteral("กรองสถานะ"));
    m_filterButton->setObjectName(QStringLiteral("workerFilterButton"));
    m_filterButton->setPopupMode(QToolButton::InstantPopup);
    auto *filterMenu = new QMenu(m_filterButton);
    // An empty optional stands for all workers, true for the active and false for the inactive
    // ones.
    const struct
    {
        QString text;
        QString name;
        std::optional<bool> value;
    } entries[] = { { QStringLiteral("แสดงทั้งหมด"), QStringLiteral("workerFilterAll"), std::nullopt },
        { QStringLiteral("✅ ใช้งานอยู่"), QStringLiteral("workerFilterActive"), true },
        { QStringLiteral("❌ ปิดใช้งาน"), QStringLiteral("workerFilterInactive"), false } };
    for (const auto &entry : entries) {
        QAction *action = filterMenu->addAction(entry.text);
        action->setObjectName(entry.name);
        // Copied for the lambda, since the table is gone when the constructor returns and the menu
        // is used long after.
        const std::optional<bool> value = entry.value;
        connect(action, &QAction::triggered, this, [this, value] { chooseFilter(value); });
    }
    m_filterButton->setMenu(filterMenu);
    m_refreshButton = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    m_refreshButton->setObjectName(QStringLiteral("workerRefreshButton"));
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { run(m_state->refresh()); });

    QVBoxLayout *body = scaffold->bodyLayout();
    m_searchField = new QLineEdit(scaffold->body());
    m_searchField->setObjectName(QStringLiteral("workerSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("ค้นหาชื่อหรือเบอร์โทร..."));
    // The built-in clear button would only empty the field. The page's own action below also loads
    // the list again.
    m_searchField->setClearButtonEnabled(false);
    m_searchField->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    QAction *clear = m_searchField->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("clear"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("workerSearchClear"));
    // The field starts empty and no textChanged has been sent, so the icon has to be hidden by
    // hand once.
    clear->setVisible(false);
    connect(clear, &QAction::triggered, this, &WorkerManagementScreen::clearSearch);
    // Typing only shows or hides the clear icon. The search itself waits for Enter, so there is no
    // request per keystroke.
    connect(m_searchField, &QLineEdit::textChanged, this,
        [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { run(m_state->search(m_searchField->text())); });
    body->addWidget(m_searchField);

    // Made without a parent here and handed to makeStateFaces below as the face for an empty list.
    const emptypage::Parts empty = emptypage::make(
        QStringLiteral("people"), QStringLiteral("ไม่มี Worker"), QString(), QStringLiteral("workerListEmpty"), nullptr);
    empty.hint->hide(); // this face has no hint under its title
    m_emptyAdd = new QPushButton(QStringLiteral("เพิ่ม Worker"));
    m_emptyAdd->setObjectName(QStringLiteral("workerEmptyAdd"));
    m_emptyAdd->setIcon(
        QIcon(CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kPrimary))));
    AppTheme::setVariant(m_emptyAdd, QStringLiteral("text"));
    connect(m_emptyAdd, &QPushButton::clicked, this, [this] { run(openAddDialog()); });
    emptypage::offer(empty, m_emptyAdd);
    m_rows = listpage::makeRowsArea(scaffold->body());
    m_rows.scroll->setObjectName(QStringLiteral("workerScroll"));
    // Scrolling is what asks for further pages; the spinner at the end of the list only shows that
    // there are more.
    connect(
        m_rows.scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &WorkerManagementScreen::loadMoreNearEnd);
    // The faces share one stack with the rows, and refresh picks the one to show.
    m_faces = listpage::makeStateFaces(scaffold->body(), m_rows.scroll,
        { QStringLiteral("workerList"), {}, QStringLiteral("ลองอีกครั้ง"), {}, {} }, empty.page);
    connect(m_faces.retry, &QPushButton::clicked, this, [this] { run(m_state->refresh()); });
    body->addWidget(m_faces.stack, 1);

    m_add = listpage::makeFloatingAdd(
        this, m_faces.stack, QStringLiteral("add"), QStringLiteral("เพิ่ม Worker"), QStringLiteral("workerAddButton"));
    connect(m_add.button, &QPushButton::clicked, this, [this] { run(openAddDialog()); });

    // Connected before the load starts, so no change that the load causes is missed.
    connect(m_state, &core::ChangeNotifier::changed, this, &WorkerManagementScreen::refresh);
    refresh();
    run(m_state->loadAll());
}

WorkerManagementScreen::~WorkerManagementScreen() = default;

// The one place that starts this page's operations, so all of them carry the same owner name. A
// QCoro task is already running when it arrives here; this only lets it go on without a waiting
// caller.
void WorkerManagementScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void WorkerManagementScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The add button floats over the stack outside any layout, so it has to be placed again for
    // the new size.
    m_add.anchor->place();
}

bool WorkerManagementScreen::canManage() const
{
    return m_state->canManage();
}

WorkerManagementScreen::Face WorkerManagementScreen::face() const
{
    return m_state->face();
}

const std::optional<bool> &WorkerManagementScreen::statusFilter() const
{
    return m_state->statusFilter();
}

void WorkerManagementScreen::chooseFilter(std::optional<bool> filter)
{
    // The icon changes at once, without waiting for the reply.
    m_filterButton->setIcon(QIcon(
        CustomIcons::materialIcon(workerFilterIcon(filter), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary))));
    // Sends the text now in the field along with the filter, even if it was typed without pressing
    // Enter.
    run(m_state->chooseFilter(filter, m_searchField->text()));
}

void WorkerManagementScreen::clearSearch()
{
    // All workers again, whatever the page's own filter; that filter applies at the next choice or
    // search.
    m_searchField->clear();
    // Emptying the field has hidden the clear icon through textChanged, but it starts no search,
    // so the load is asked for here.
    run(m_state->loadAll());
}

void WorkerManagementScreen::loadMoreNearEnd()
{
    const QScrollBar *bar = m_rows.scroll->verticalScrollBar();
    // With a maximum of 1000, a position of 800 leaves 200 and asks for more, while 799 leaves 201
    // and does not. A list that fits its view has a maximum of 0; its distance of 0 would pass the
    // second test, so the first one keeps it out.
    if (bar->maximum() > 0 && bar->maximum() - bar->value() <= kLoadMoreDistance)
        run(m_state->loadMore());
}

// Draws the page from the state after each change. The old cards are removed whatever face
// follows, and only the rows face makes new ones.
void WorkerManagementScreen::refresh()
{
    // Asked anew each time, so both add buttons, the floating one and the one on the empty face,
    // follow the current rights.
    const bool manage = canManage();
    m_add.button->setVisible(manage);
    m_emptyAdd->setVisible(manage);
    listpage::clearLayout(m_rows.layout);
    // The arguments of show are busy, error text and empty, and at most one is set. With none set
    // the rows appear.
    switch (face()) {
    case Face::loading:
        m_faces.show(true, std::nullopt, false);
        break;
    case Face::failed:
        m_faces.show(false, m_state->error(), false);
        break;
    case Face::empty:
        m_faces.show(false, std::nullopt, true);
        break;
    case Face::rows:
        for (const Worker &worker : m_state->workers())
            m_rows.layout->addWidget(buildCard(worker, m_rows.rows));
        // The spinner is part of the list, after the last card. The redraw that follows a loaded
        // page removes it and adds another only if more pages remain.
        if (m_state->hasMorePages()) {
            auto *more = new BusyIndicator(QColor(AppTheme::kPrimary), 24, m_rows.rows);
            more->setObjectName(QStringLiteral("workerMoreSpinner"));
            m_rows.layout->addWidget(more, 0, Qt::AlignCenter);
        }
        // Keeps a few cards at the top instead of spreading them over the height.
        m_rows.layout->addStretch(1);
        m_faces.show(false, std::nullopt, false);
        break;
    }
    // Placed last, when the visibility of the button and the face under it are settled.
    m_add.anchor->place();
}

QWidget *WorkerManagementScreen::buildCard(const Worker &worker, QWidget *parent)
{
    // Has no parent yet; it is passed to makeCardRow with the card's other parts.
    auto *avatar = new QLabel;
    avatar->setObjectName(QStringLiteral("workerAvatar"));
    avatar->setPixmap(workerAvatar(worker.name, worker.isActive));
    // The same letter as workerAvatar draws, with the same fallback, so the two have to be changed
    // together.
    avatar->setAccessibleName(worker.name.isEmpty() ? QStringLiteral("W") : worker.name.left(1).toUpper());
    const listpage::CardRow row = listpage::makeCardRow(
        parent, QStringLiteral("workerCard_%1").arg(worker.id), avatar, worker.name, QStringLiteral("workerName"));
    QFrame *card = row.card;
    auto *phoneRow = new QHBoxLayout;
    auto *phoneIcon = new QLabel(card);
    phoneIcon->setPixmap(CustomIcons::materialIcon(QStringLiteral("phone"), 14, QColor(AppTheme::kTextSecondary)));
    phoneRow->addWidget(phoneIcon);
    auto *phone = detailkit::line(worker.phone, QStringLiteral("muted"), card);
    phone->setObjectName(QStringLiteral("workerPhone"));
    phoneRow->addWidget(phone, 1);
    row.texts->addLayout(phoneRow);
    // The wording repeats the status text of the worker dialog, and a change there belongs here as
    // well.
    QLabel *badge = tagkit::tag(worker.isActive ? QStringLiteral("✅ ใช้งานอยู่") : QStringLiteral("❌ ปิดใช้งาน"),
        worker.isActive ? QStringLiteral("success") : QStringLiteral("neutral"), card);
    badge->setObjectName(QStringLiteral("workerStatus"));
    // Centred on the row, as a chip: stretched to the card's height it reads as a button.
    row.row->addWidget(badge, 0, Qt::AlignVCenter);
    // Without the right to manage, the card gets no menu at all. The callbacks copy the worker,
    // because the reference points into the state's list, which a later load may change while the
    // menu is still there.
    if (canManage())
        row.row->addWidget(listpage::makeEditDeleteMenu(
            card, QStringLiteral("workerMenu_%1").arg(worker.id), QStringLiteral("workerEditItem"),
            QStringLiteral("workerDeleteItem"), this, [this, worker] { run(openEditDialog(worker)); },
            [this, worker] { run(confirmDelete(worker)); }));
    return card;
}

// Call it only after testing that the page exists, as it shows the message on the page. The
// failure text is read from the state, so it should be fetched right after the failed change.
void WorkerManagementScreen::reportChange(bool done, const QString &successText)
{
    if (done)
        showSnack(this, successText, Kind::Success);
    else
        showSnack(this, m_state->changeFailureText(), Kind::Error);
}

QCoro::Task<void> WorkerManagementScreen::openAddDialog()
{
    // Two waits follow, the dialog and the request, with a test of this pointer after each.
    const QPointer<WorkerManagementScreen> alive(this);
    const std::optional<WorkerDialog::Values> values = co_await core::askDialog(new WorkerDialog(std::nullopt, this));
    if (!values || !alive)
        co_return;
    // Only name and phone are sent. The dialog's active value has no switch behind it when adding
    // and is not used.
    const bool done = co_await m_state->create(values->name, values->phone);
    if (alive)
        reportChange(done, QStringLiteral("เพิ่ม Worker สำเร็จ"));
}

// Takes the worker by value, so the id is still right after the wait, even if the list was loaded
// again behind the dialog.
QCoro::Task<void> WorkerManagementScreen::openEditDialog(Worker worker)
{
    const QPointer<WorkerManagementScreen> alive(this);
    const std::optional<WorkerDialog::Values> values = co_await core::askDialog(new WorkerDialog(worker, this));
    if (!values || !alive)
        co_return;
    // The id comes from the worker as the card held it, the other values from the dialog.
    const bool done = co_await m_state->update(worker.id, values->name, values->phone, values->isActive);
    if (alive)
        reportChange(done, QStringLiteral("แก้ไข Worker สำเร็จ"));
}

QCoro::Task<void> WorkerManagementScreen::confirmDelete(Worker worker)
{
    const QPointer<WorkerManagementScreen> alive(this);
    // The qualifier is needed: inside this method a bare confirmDelete would mean the method
    // itself, not the function that builds the question.
    questionkit::Question question = questionkit::confirmDelete(QStringLiteral("workerDeleteDialog"),
        QStringLiteral("คุณต้องการลบ Worker \"") + worker.name + QStringLiteral("\" ใช่หรือไม่?"));
    question.cancelObjectName = QStringLiteral("workerDeleteCancel");
    question.confirmObjectName = QStringLiteral("workerDeleteConfirm");
    const bool yes = co_await questionkit::ask(this, question);
    // A refusal or a closed page ends it before any request is sent.
    if (!yes || !alive)
        co_return;
    // The id alone identifies the worker; the name was only for the question.
    const bool done = co_await m_state->remove(worker.id);
    if (alive)
        reportChange(done, QStringLiteral("ลบ Worker สำเร็จ"));
}
