/*
 * Runs a list page on top of the shared frame: the constructor only builds the widgets, start()
 * ties them to the list's state, and from then on each change signal leads to refresh() in the
 * subclass. start() must come before firstLoad(), which uses the pointer stored there.
 */
#include "screens/projects/record_list_page.h"

#include "core/coro.h"
#include "providers/shared/holder_page_state.h"
#include "widgets/floating_button_anchor.h"

#include <QTimer>

RecordListPage::RecordListPage(
    core::AppScope &scope, const QString &name, const recordlist::Texts &texts, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_owner(name)
{
    setObjectName(name);
    m_frame = recordlist::make(this, texts);
}

RecordListPage::~RecordListPage() = default;

void RecordListPage::start(
    HolderPageState &state, std::function<QCoro::Task<void>()> filter, std::function<QCoro::Task<void>()> create)
{
    m_list = &state;
    recordlist::bind(m_frame, state, this,
        recordlist::Actions {
            [this](QCoro::Task<void> task) { run(std::move(task)); }, std::move(filter), std::move(create) });
    connect(&state, &HolderPageState::changed, this, &RecordListPage::refresh);
    // Called here and not in the constructor, where a virtual call could not reach the subclass's
    // version.
    refresh();
    // The first load runs once the first frame is drawn.
    QTimer::singleShot(0, this, [this] { firstLoad(); });
}

void RecordListPage::firstLoad()
{
    run(m_list->load());
}

void RecordListPage::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), m_owner);
}

void RecordListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame.addAnchor->place();
}
