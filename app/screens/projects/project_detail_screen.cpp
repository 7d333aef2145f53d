/*
 * Shows one project on two cards and lets the user edit or delete it. The project passed in goes
 * to the state, and refresh draws from that state alone, once at the start and again on its change
 * signal. The first load, the edit and the delete are coroutines started through run. A form that
 * closes with true leads to a reload, while a confirmed and successful delete closes this screen
 * with true, which tells the page below that the project is gone.
 */
#include "screens/projects/project_detail_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "providers/projects/project_provider.h"
#include "screens/projects/project_form_screen.h"
#include "screens/projects/record_list_frame.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/question_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kOwner = QStringLiteral("ProjectDetailScreen");
} // namespace

ProjectDetailScreen::ProjectDetailScreen(core::AppScope &scope, Project project, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<ProjectProvider>(), std::move(project))
{
    setObjectName(QStringLiteral("ProjectDetailScreen"));
    m_frame = recordlist::makeDetail(this, QStringLiteral("project"), QStringLiteral("รายละเอียดโครงการ"));
    connect(m_frame.edit, &QToolButton::clicked, this, [this] { run(_editProject()); });
    connect(m_frame.remove, &QToolButton::clicked, this, [this] { run(_deleteProject()); });

    // Connected before the load starts, so that changes signalled while it runs reach refresh.
    connect(&m_state, &ProjectDetailState::changed, this, &ProjectDetailScreen::refresh);
    refresh();
    run(_loadProjectDetail());
}

ProjectDetailScreen::~ProjectDetailScreen() = default;

void ProjectDetailScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Builds the cards anew from the state on a call made while nothing loads. During a load it only
// switches the busy display and the two buttons, and the cards wait for a call after the load has
// ended.
void ProjectDetailScreen::refresh()
{
    const bool loading = m_state.isLoading();
    m_frame.edit->setEnabled(!loading);
    m_frame.remove->setEnabled(!loading);
    m_frame.showBusy(loading);
    if (loading)
        return;
    const Project &project = m_state.project();
    auto *head = new QFrame(m_frame.content);
    head->setObjectName(QStringLiteral("projectHeadCard"));
    QVBoxLayout *headColumn = cardkit::column(head, AppTheme::kGap);
    QLabel *name = detailkit::plain(project.name, QStringLiteral("headline"), head);
    name->setObjectName(QStringLiteral("projectDetailName"));
    headColumn->addWidget(name);
    // A missing and an empty description are treated alike: the head card then holds the name
    // alone.
    if (project.description && !project.description->isEmpty()) {
        QLabel *description = detailkit::plain(*project.description, QString(), head);
        description->setObjectName(QStringLiteral("projectDetailDescription"));
        headColumn->addWidget(description);
    }
    m_frame.column->addWidget(head);

    QFrame *info = nullptr;
    // addCard also fills in `info`, which serves below as the parent of the row widgets.
    QVBoxLayout *rows = m_frame.addCard(QStringLiteral("projectInfoCard"), QStringLiteral("ข้อมูลโครงการ"), &info);
    // One width for the rows of this card, so that their values start at the same place.
    const int labelWidth = 180;
    rows->addWidget(detailkit::detailRow(QStringLiteral("วันที่เริ่ม"), projectdates::shownDate(project.startDate),
        QStringLiteral("event"), std::nullopt, info, labelWidth));
    rows->addWidget(detailkit::detailRow(QStringLiteral("วันที่สิ้นสุด"), projectdates::shownDate(project.endDate),
        QStringLiteral("event_available"), std::nullopt, info, labelWidth));
    rows->addWidget(
        detailkit::detailRow(QStringLiteral("ผู้รับผิดชอบ"), project.responsibleWorkerName.value_or(QStringLiteral("-")),
            QStringLiteral("person"), std::nullopt, info, labelWidth));
    rows->addWidget(recordlist::rule(info));
    rows->addWidget(detailkit::detailRow(QStringLiteral("สร้างเมื่อ"), projectdates::shownDateTime(project.createdAt),
        QStringLiteral("schedule"), std::nullopt, info, labelWidth));
    rows->addWidget(detailkit::detailRow(QStringLiteral("แก้ไขล่าสุด"), projectdates::shownDateTime(project.updatedAt),
        QStringLiteral("update"), std::nullopt, info, labelWidth));
    // Takes the spare height, so that the cards stay together at the top.
    m_frame.column->addStretch(1);
}

QCoro::Task<void> ProjectDetailScreen::_loadProjectDetail()
{
    // The screen can be closed while the server is still answering. The guarded pointer is null
    // then, and it has to be tested before `this` is used again for the message.
    const QPointer<ProjectDetailScreen> alive(this);
    const std::optional<QString> failure = co_await m_state.reload();
    if (!alive || !failure)
        co_return;
    core::showSnack(this, *failure, core::SnackBarHost::Kind::Error);
}

QCoro::Task<void> ProjectDetailScreen::_editProject()
{
    // Repeats the block that refresh puts on the button, so that the form does not open on a
    // project that is being reloaded.
    if (m_state.isLoading())
        co_return;
    const core::RouteSettings settings { QStringLiteral("/project-form"), {} };
    QWidget *page = new ProjectFormScreen(m_scope, m_state.project());
    const std::optional<QVariant> saved = co_await core::openPage(this, page, settings);
    if (saved && saved->toBool())
        co_await _loadProjectDetail();
}

QCoro::Task<void> ProjectDetailScreen::_deleteProject()
{
    const QPointer<ProjectDetailScreen> alive(this);
    if (m_state.isLoading())
        co_return;
    questionkit::Question question;
    question.objectName = QStringLiteral("projectDeleteQuestion");
    question.title = QStringLiteral("ยืนยันการลบ");
    question.text = m_state.deleteQuestion();
    question.confirmLabel = QStringLiteral("ลบ");
    const bool confirmed = co_await questionkit::ask(this, question);
    // The pointer is tested after both awaits, since the screen can go away while the question is
    // open and again while the server deletes.
    if (!alive || !confirmed)
        co_return;
    const Outcome outcome = co_await m_state.deleteProject();
    // An outcome without a message ends here, with neither a notice nor a close.
    if (!alive || outcome.message.isEmpty())
        co_return;
    // Looked up before the pop, while this screen still has its place among the widgets. After the
    // pop only the local `bar` and `outcome` are used, not the screen.
    core::SnackBarHost *bar = core::SnackBarHost::of(this);
    if (outcome.ok)
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
    // Runs for both results: a failure leaves the screen open under the error, a success has
    // already asked the navigator to close it.
    if (bar)
        bar->show(outcome.message, outcome.ok ? core::SnackBarHost::Kind::Success : core::SnackBarHost::Kind::Error);
}
