/*
 * Lists the goods documents as cards, narrowed by a type and a status filter, and opens one when
 * its card is tapped. The filters live in DocumentListState and the documents in the shared
 * DocumentProvider behind it, so the screen keeps no copy of either. Choosing a filter stores it,
 * moves the tick in the menu and starts a load. The provider's change signal and the end of a load
 * both lead to refresh(), which rebuilds the cards. Coming back from a document loads the list
 * again.
 */
#include "screens/counting/document_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "models/counting/document.h"
#include "providers/counting/document_list_state.h"
#include "providers/counting/document_provider.h"
#include "screens/counting/counting_look.h"
#include "theme/app_theme.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_row.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantMap>

namespace {

const QString kOwner = QStringLiteral("DocumentListScreen");

// Names a menu entry after its filter value, such as "documentStatus_2", or "documentStatus_all"
// for no filter. The choose methods find the entry to tick by this name, so both sides must build
// it here.
QString filterEntryName(const QString &name, std::optional<int> code)
{
    return name + u'_' + (code ? QString::number(*code) : QStringLiteral("all"));
}

} // namespace

DocumentListScreen::DocumentListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new DocumentListState(scope.get<DocumentProvider>(), this))
{
    setObjectName(QStringLiteral("DocumentListScreen"));
    m_scaffold = PageScaffold::fill(this, QStringLiteral("รายการเอกสาร"), PageScaffold::Options { true, false });
    QToolButton *menu = m_scaffold->addLeadingAction(QStringLiteral("apps"), QStringLiteral("เมนูทั้งหมด"));
    menu->setObjectName(QStringLiteral("documentListMenuButton"));
    connect(menu, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
    m_typeMenu = addFilter(QStringLiteral("category"), QStringLiteral("กรองตามประเภท"), QStringLiteral("documentType"),
        QStringLiteral("ทุกประเภท"), true);
    m_statusMenu = addFilter(QStringLiteral("filter_list"), QStringLiteral("กรองตามสถานะ"),
        QStringLiteral("documentStatus"), QStringLiteral("ทุกสถานะ"), false);

    m_list = countinglook::addListBody(
        m_scaffold, QStringLiteral("documentList"), QStringLiteral("description"), QStringLiteral("ยังไม่มีเอกสาร"));
    connect(m_list.faces.retry, &QPushButton::clicked, this, [this] { core::runDetached(load(), kOwner); });

    // The list also redraws when something else changes the shared provider, not only after this
    // screen's own loads.
    connect(&m_state->documents(), &core::ChangeNotifier::changed, this, &DocumentListScreen::refresh);
    // The spinner shows from the first frame until the page's own first load ends.
    m_list.faces.show(true, std::nullopt, true);
    // The load waits for the event loop, so it starts after the constructor has finished. With
    // `this` as context the timer does nothing if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { core::runDetached(load(), kOwner); });
}

DocumentListScreen::~DocumentListScreen() = default;

// Builds one title-bar button with its menu of exclusive entries. `types` decides the labels, how
// many codes there are and which choose method an entry calls.
QMenu *DocumentListScreen::addFilter(
    const QString &icon, const QString &tip, const QString &name, const QString &allLabel, bool types)
{
    QToolButton *button = m_scaffold->addAction(icon, tip);
    button->setObjectName(name + QStringLiteral("FilterButton"));
    auto *menu = new QMenu(button);
    menu->setObjectName(name + QStringLiteral("Menu"));
    auto *group = new QActionGroup(menu);
    // Types have codes 1 to 6 and statuses 1 to 4. Code 0 is not sent as a filter: it makes the
    // first entry, which stands for no value and is ticked at the start.
    const int last = types ? 6 : 4;
    for (int code = 0; code <= last; ++code) {
        const std::optional<int> value = code == 0 ? std::nullopt : std::optional<int>(code);
        const QString label
            = !value ? allLabel : (types ? Document::typeFilterLabel(*value) : Document::statusLabel(*value));
        QAction *action = menu->addAction(label);
        action->setObjectName(filterEntryName(name, value));
        action->setCheckable(true);
        action->setChecked(!value);
        // An action group is exclusive by default, so ticking one entry unticks the one before.
        group->addAction(action);
        // The handler listens to triggered, which setChecked does not raise, so the choose methods
        // can move ticks without calling themselves again. `value` is captured by copy because the
        // loop variable is gone by then.
        connect(action, &QAction::triggered, this, [this, types, value] {
            if (types)
                chooseType(value);
            else
                chooseStatus(value);
        });
    }
    button->setMenu(menu);
    // A click opens the menu straight away, as the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

std::optional<int> DocumentListScreen::typeFilter() const
{
    return m_state->typeFilter();
}

std::optional<int> DocumentListScreen::statusFilter() const
{
    return m_state->statusFilter();
}

// Brings the spinner back, waits for the state's load and then draws what the provider holds. The
// screen may be closed during the wait, hence the guarded pointer.
QCoro::Task<void> DocumentListScreen::load()
{
    const QPointer<DocumentListScreen> alive(this);
    m_list.faces.show(true, std::nullopt, true);
    co_await m_state->load();
    if (alive)
        refresh();
}

// The filter is stored before the load starts, so that load already uses it. An empty value
// removes the filter.
void DocumentListScreen::chooseType(std::optional<int> type)
{
    m_state->setType(type);
    // The ticks are set from the value rather than left to the click, so the menu is also right
    // when this method is called from code.
    for (QAction *action : m_typeMenu->actions())
        action->setChecked(action->objectName() == filterEntryName(QStringLiteral("documentType"), type));
    core::runDetached(load(), kOwner);
}

// Works as chooseType does, for the other menu. The two filters are stored apart, so choosing a
// status leaves the type as it was.
void DocumentListScreen::chooseStatus(std::optional<int> status)
{
    m_state->setStatus(status);
    for (QAction *action : m_statusMenu->actions())
        action->setChecked(action->objectName() == filterEntryName(QStringLiteral("documentStatus"), status));
    core::runDetached(load(), kOwner);
}

void DocumentListScreen::refresh()
{
    // Old cards and the closing stretch are removed first; otherwise each redraw would add a
    // second set of cards.
    listpage::clearLayout(m_list.rows.layout);
    const DocumentProvider &holder = m_state->documents();
    for (const Document &document : holder.documents())
        m_list.rows.layout->addWidget(makeCard(document, m_list.rows.rows));
    // The stretch keeps a few cards at the top instead of spreading them over the height.
    m_list.rows.layout->addStretch(1);
    // The provider's loading flag, error and emptiness together decide whether the rows or one of
    // the other faces shows.
    m_list.faces.show(holder.isLoading(), holder.error(), holder.documents().isEmpty());
}

QFrame *DocumentListScreen::makeCard(const Document &document, QWidget *parent)
{
    // Only the id is kept for the tap. `document` refers to an entry in the provider's list, which
    // a later load may replace while the card is still there.
    const qint64 id = document.id;
    auto *card = new TapRow([this, id] { core::runDetached(openDocument(id), kOwner); }, parent);
    card->setObjectName(QStringLiteral("documentCard"));
    card->setCursor(Qt::PointingHandCursor);
    QVBoxLayout *column = cardkit::column(card, 6);
    auto *top = new QHBoxLayout();
    // Passing false keeps confirmed documents grey in the list; the detail page passes true and
    // shows them purple.
    top->addWidget(countinglook::statusChip(Document::statusLabel(document.status),
        countinglook::documentStatusTone(document.status, false), QStringLiteral("documentStatusChip"), card));
    QLabel *type = detailkit::line(Document::typeLabel(document.documentType), QStringLiteral("chip"), card);
    type->setObjectName(QStringLiteral("documentTypeChip"));
    top->addWidget(type);
    top->addStretch(1);
    // A document without a number shows its id instead, such as "#42".
    QLabel *number = detailkit::line(
        document.documentNumber.value_or(u'#' + QString::number(document.id)), QStringLiteral("strong"), card);
    number->setObjectName(QStringLiteral("documentCardNumber"));
    top->addWidget(number);
    column->addLayout(top);
    column->addWidget(
        detailkit::plain(QStringLiteral("อ้างอิง: ") + countinglook::documentReference(document), QString(), card));
    column->addWidget(
        detailkit::plain(QStringLiteral("รายการ: ") + QString::number(document.totalItems) + QStringLiteral(" รายการ"),
            QString(), card));
    // The link row is left out for a document not attached to a count; an attached one whose count
    // has no name shows "-".
    if (document.countingId) {
        auto *linked = new QHBoxLayout();
        linked->addWidget(detailkit::iconLabel(QStringLiteral("check_circle"), 16, AppTheme::kPrimary, card));
        QLabel *counting = detailkit::strong(
            QStringLiteral("ผูกกับ: ") + document.countingName.value_or(QStringLiteral("-")), AppTheme::kPrimary, card);
        counting->setObjectName(QStringLiteral("documentCardCounting"));
        linked->addWidget(counting, 1);
        column->addLayout(linked);
    }
    column->addWidget(
        detailkit::plain(QStringLiteral("สร้างโดย: ") + document.createdByUsername, QStringLiteral("muted"), card));
    column->addWidget(detailkit::plain(
        QStringLiteral("วันที่: ") + countinglook::dateTimeText(document.createdDatetime), QStringLiteral("muted"), card));
    return card;
}

// Opens the detail page and waits until it is closed, then loads the list again so changes made in
// the meantime appear.
QCoro::Task<void> DocumentListScreen::openDocument(qint64 id)
{
    const QPointer<DocumentListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    // Without a navigator around the screen there is nowhere to go, so the tap does nothing.
    if (!nav)
        co_return;
    const QString route = QStringLiteral("/document_detail");
    const QVariantMap arguments { { QStringLiteral("document_id"), id } };
    co_await nav->pushNamedForResult(route, arguments);
    // The list may have been destroyed while the detail was open, so it reloads only if it still
    // exists.
    if (alive)
        co_await load();
}
