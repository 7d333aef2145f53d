/*
 * Shows one page of POS terminals as cards, under a search box and an error line, with paging and
 * a floating add button. Typing, paging, a saved form and a finished delete all lead to
 * loadTerminals(), which starts a load in the TerminalListState, draws the loading face, waits and
 * draws the result. refresh() does the drawing: it rebuilds the cards from the state, so the
 * state, not the widgets, is what the screen shows. loadTerminals() and confirmDelete() hold a
 * QPointer to the screen, which may be destroyed while they wait.
 */
#include "screens/terminals/pos_terminal_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/terminals/pos_terminal_provider.h"
#include "providers/terminals/terminal_list_state.h"
#include "screens/terminals/pos_terminal_form_screen.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/pagination_controls.h"
#include "widgets/question_dialog.h"
#include "widgets/tag_kit.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

const QString kOwner = QStringLiteral("POSTerminalListScreen");
// The values are page indexes of m_content, so their order must match the order in which the
// constructor adds the pages: spinner, empty page, rows.
enum TerminalListFace { TerminalLoadingPage, TerminalEmptyPage, TerminalListPage };

// Draws a filled disc, green for an active terminal and red for an inactive one, with the icon on
// top. The icon is 24 wide in a 44 wide picture, so an offset of (44 - 24) / 2 = 10 centres it;
// change the three numbers together.
QPixmap terminalAvatar(bool active)
{
    constexpr int edge = 44;
    QPixmap picture(edge, edge);
    // A new pixmap holds undefined pixels; without this fill the corners outside the disc would
    // show them.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(active ? AppTheme::kAccentGreen : AppTheme::kAccentRed));
    painter.drawEllipse(0, 0, edge, edge);
    painter.drawPixmap(
        10, 10, CustomIcons::materialIcon(QStringLiteral("point_of_sale"), 24, QColor(AppTheme::kOnPrimary)));
    return picture;
}

} // namespace

// Builds the widgets from top to bottom, then draws and loads once. The state is a child of the
// screen, so the two end together.
POSTerminalListScreen::POSTerminalListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new TerminalListState(scope.get<POSTerminalProvider>(), this))
{
    setObjectName(QStringLiteral("POSTerminalListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการจุดขาย"));
    listpage::addMenus(scaffold, this);

    QVBoxLayout *body = scaffold->bodyLayout();
    auto *label = detailkit::line(QStringLiteral("ค้นหาจุดขาย"), QStringLiteral("fieldLabel"), scaffold->body());
    body->addWidget(label);
    m_searchField = new QLineEdit(scaffold->body());
    m_searchField->setObjectName(QStringLiteral("terminalSearchField"));
    m_searchField->addAction(
        QIcon(CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))),
        QLineEdit::LeadingPosition);
    // Each change narrows the page again at once; the page is kept.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The text goes into the state first, because the refresh() inside loadTerminals() already
        // reads the narrowed rows.
        m_state->setSearchText(text);
        run(loadTerminals());
    });
    body->addWidget(m_searchField);

    m_errorBox = detailkit::line(QString(), QStringLiteral("panel"), scaffold->body());
    AppTheme::setVariant(m_errorBox, QStringLiteral("panel"), QStringLiteral("error"));
    m_errorBox->setObjectName(QStringLiteral("terminalListError"));
    m_errorBox->setWordWrap(true);
    m_errorBox->setContentsMargins(
        AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium);
    body->addWidget(m_errorBox);

    m_content = new QStackedWidget(scaffold->body());
    listpage::addSpinnerPage(m_content);
    m_content->addWidget(emptypage::make(QStringLiteral("point_of_sale"), QStringLiteral("ไม่พบจุดขาย"),
        QStringLiteral("เพิ่มจุดขายใหม่โดยกดปุ่ม + ด้านล่าง"), QStringLiteral("terminalListEmpty"), m_content)
                             .page);
    m_rows = listpage::makeRowsArea(m_content);
    m_content->addWidget(m_rows.scroll);
    body->addWidget(m_content, 1);

    PaginationControls::Options paging;
    paging.showLabels = true;
    m_paging = new PaginationControls(paging, scaffold->body());
    m_paging->setObjectName(QStringLiteral("terminalPaging"));
    listpage::followPaging(m_paging, m_state->list(), this, [this] { run(loadTerminals()); });
    body->addWidget(m_paging);

    // The button floats over the content instead of sitting in a layout, which is why refresh()
    // and resizeEvent() have to place it.
    m_add = listpage::makeFloatingAdd(
        this, m_content, QStringLiteral("add"), QStringLiteral("เพิ่มจุดขายใหม่"), QStringLiteral("terminalAddButton"));
    connect(m_add.button, &QPushButton::clicked, this, [this] { run(openForm(std::nullopt)); });

    // Must come after the widgets above exist, since refresh() uses the error box, the stack, the
    // paging and the add button's anchor.
    refresh();
    run(loadTerminals());
}

POSTerminalListScreen::~POSTerminalListScreen() = default;

void POSTerminalListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// No layout moves the floating button, so it is placed again each time the screen's size changes.
void POSTerminalListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_add.anchor->place();
}

// Loads the current page and draws twice: once while the load is under way and once when it has
// ended. A failed load needs no branch here, because refresh() shows the error held by the list.
QCoro::Task<void> POSTerminalListScreen::loadTerminals()
{
    const QPointer<POSTerminalListScreen> alive(this);
    // A QCoro task starts running when it is called, so the load is already under way at the
    // refresh() below, which can then show the spinner. Awaiting it in this line would leave the
    // old rows on screen until the reply.
    QCoro::Task<PagedListBase::Reply> loading = m_state->load();
    refresh();
    const PagedListBase::Reply reply = co_await std::move(loading);
    // After the wait the screen may be gone, so alive is tested before any member is used. A
    // dropped reply leaves the page as it stands.
    if (alive && reply != PagedListBase::Reply::dropped)
        refresh();
}

// Redraws everything from the state without waiting for anything, so it may be called at any time
// after construction. The old cards are removed first; otherwise each call would add its cards
// below the earlier ones.
void POSTerminalListScreen::refresh()
{
    const PagedList<POSTerminal> &list = m_state->list();
    listpage::clearLayout(m_rows.layout);
    m_errorBox->setVisible(list.error().has_value());
    m_errorBox->setText(list.error().value_or(QString()));
    // Holds what the search kept of the loaded page. The empty face therefore appears both when
    // the page has no terminals and when none of them matches the text.
    const QList<POSTerminal> shown = m_state->shown();
    if (list.isLoading())
        m_content->setCurrentIndex(TerminalLoadingPage);
    else if (shown.isEmpty())
        m_content->setCurrentIndex(TerminalEmptyPage);
    else {
        for (const POSTerminal &terminal : shown)
            m_rows.layout->addWidget(buildCard(terminal, m_rows.rows));
        // Takes up the spare height, so that a few cards stay at the top instead of spreading over
        // the area.
        m_rows.layout->addStretch(1);
        m_content->setCurrentIndex(TerminalListPage);
    }
    // The summary counts the server's total, not what the search kept.
    m_paging->setVisible(!list.isLoading() && !shown.isEmpty());
    m_paging->setValues(list.page(), list.totalPages(), list.totalRecords(), list.perPage());
    // The faces above may have changed the layout, so the button is placed again.
    m_add.anchor->place();
}

// Builds one card: avatar, name, the optional lines, status badge and menu. A description,
// location or printer line appears only when its value is both set and not empty, so no bare label
// is shown.
QWidget *POSTerminalListScreen::buildCard(const POSTerminal &terminal, QWidget *parent)
{
    // The id serves only for object names here; a terminal without one gets names ending in 0,
    // such as terminalCard_0.
    const qint64 id = terminal.id().value_or(0);
    auto *avatar = new QLabel;
    avatar->setPixmap(terminalAvatar(terminal.isActive()));
    const listpage::CardRow card = listpage::makeCardRow(
        parent, QStringLiteral("terminalCard_%1").arg(id), avatar, terminal.name(), QStringLiteral("terminalName"));
    QVBoxLayout *texts = card.texts;
    if (terminal.description() && !terminal.description()->isEmpty())
        texts->addWidget(detailkit::line(*terminal.description(), QStringLiteral("muted"), card.card));
    if (terminal.stockLocationName() && !terminal.stockLocationName()->isEmpty())
        texts->addWidget(detailkit::line(
            QStringLiteral("คลังสินค้า: ") + *terminal.stockLocationName(), QStringLiteral("muted"), card.card));
    if (terminal.printerName() && !terminal.printerName()->isEmpty())
        texts->addWidget(detailkit::line(
            QStringLiteral("เครื่องพิมพ์: ") + *terminal.printerName(), QStringLiteral("muted"), card.card));
    QLabel *badge = tagkit::tag(terminal.isActive() ? QStringLiteral("ใช้งาน") : QStringLiteral("ปิดใช้งาน"),
        terminal.isActive() ? QStringLiteral("success") : QStringLiteral("error"), card.card);
    badge->setObjectName(QStringLiteral("terminalStatus"));
    // Centred on the row, as a chip: stretched to the card's height it reads as a button.
    card.row->addWidget(badge, 0, Qt::AlignVCenter);
    // The callbacks keep their own copy of the terminal, because the reference points into the
    // list local to refresh(), which is gone by the time the menu is used.
    card.row->addWidget(listpage::makeEditDeleteMenu(
        card.card, QStringLiteral("terminalMenu_%1").arg(id), QStringLiteral("terminalEditItem"),
        QStringLiteral("terminalDeleteItem"), this, [this, terminal] { run(openForm(terminal)); },
        [this, terminal] { run(confirmDelete(terminal)); }));
    return card.card;
}

// Opens the form, empty for nullopt and filled for an existing terminal, and reloads only when it
// reports a change; a cancelled form costs no request.
QCoro::Task<void> POSTerminalListScreen::openForm(std::optional<POSTerminal> terminal)
{
    const bool changed
        = co_await listpage::openForChange(this, new POSTerminalFormScreen(m_scope, std::move(terminal)));
    if (changed)
        co_await loadTerminals();
}

// Asks, removes and reloads, in that order. The terminal is taken by value so that it lives in the
// coroutine across the waits, even if the card that started it is rebuilt meanwhile.
QCoro::Task<void> POSTerminalListScreen::confirmDelete(POSTerminal terminal)
{
    const QPointer<POSTerminalListScreen> alive(this);
    // Removal works by id, so without one no question is asked; this also makes the dereference
    // further down valid.
    if (!terminal.id())
        co_return;
    questionkit::Question question = questionkit::confirmDelete(QStringLiteral("terminalDeleteDialog"),
        QStringLiteral("คุณต้องการลบจุดขาย \"") + terminal.name() + QStringLiteral("\" หรือไม่?"));
    question.cancelObjectName = QStringLiteral("terminalDeleteCancel");
    question.confirmObjectName = QStringLiteral("terminalDeleteConfirm");
    const bool yes = co_await questionkit::ask(this, question);
    if (!yes || !alive)
        co_return;
    // An empty result means success; otherwise it holds the text to show.
    const std::optional<QString> failure = co_await m_state->remove(*terminal.id());
    if (!alive)
        co_return;
    // The rows stay as they were after a failure, with no reload.
    if (failure) {
        showSnack(this, QStringLiteral("เกิดข้อผิดพลาด: ") + *failure, Kind::Error);
        co_return;
    }
    showSnack(this, QStringLiteral("ลบจุดขายสำเร็จ"), Kind::Success);
    // Reloading, rather than taking the card away, also brings the page count and the total up to
    // date.
    co_await loadTerminals();
}
