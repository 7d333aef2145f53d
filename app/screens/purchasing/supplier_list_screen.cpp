/*
 * Shows what SupplierListState holds: a search field, an error bar, a stack with a spinner, an
 * empty page or the cards, and the paging. Search, retry, paging, a saved form and a finished
 * delete all lead to loadSuppliers(); the state's changed signal then leads to refresh(), which
 * picks the stack page and lets fillRows() replace the cards when a new load has come in. A card
 * knows its supplier by its position in m_shown, so the cards and that list have to change
 * together. The form and the delete question are coroutines that may outlive the screen and test
 * for that after waiting.
 */
#include "screens/purchasing/supplier_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/purchasing/supplier_provider.h"
#include "screens/purchasing/purchasing_look.h"
#include "screens/purchasing/supplier_form_screen.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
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
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

const QString kOwner = QStringLiteral("SupplierListScreen");
constexpr int kSupplierBadge = 44;
// Used as indexes into m_stack, so the order has to be the one in which the constructor adds the
// pages: spinner 0, empty page 1, rows 2.
enum SupplierFace { SupplierLoading, SupplierEmpty, SupplierRows };

} // namespace

SupplierListScreen::SupplierListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<SupplierProvider>())
{
    setObjectName(QStringLiteral("SupplierListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการซัพพลายเออร์"));
    listpage::addMenus(scaffold, this);
    QWidget *body = scaffold->body();
    QVBoxLayout *column = scaffold->bodyLayout();

    // The text goes into the state before the load starts, so that the load works with the new
    // search. m_search is read when the callback runs, by which time it has been assigned.
    m_search = listpage::makeSearchField(
        body, QStringLiteral("supplierSearchField"), QStringLiteral("ค้นหาซัพพลายเออร์"), [this] {
            m_state.applySearch(m_search->text());
            run(loadSuppliers());
        });
    column->addWidget(m_search);

    // Stands in the column above the stack and not as one of its pages, so a failed fetch can be
    // reported while cards stay in view.
    m_errorBar = new QFrame(body);
    m_errorBar->setObjectName(QStringLiteral("supplierErrorBar"));
    AppTheme::setVariant(m_errorBar, QStringLiteral("panel"), QStringLiteral("error"));
    auto *errorRow = new QHBoxLayout(m_errorBar);
    errorRow->addWidget(
        detailkit::iconLabel(QStringLiteral("error_outline"), AppTheme::kIconSize, AppTheme::kErrorText, m_errorBar));
    m_errorText = detailkit::plain(QString(), QStringLiteral("error"), m_errorBar);
    m_errorText->setObjectName(QStringLiteral("supplierErrorText"));
    errorRow->addWidget(m_errorText, 1);
    m_retry = new QPushButton(QStringLiteral("ลองใหม่"), m_errorBar);
    m_retry->setObjectName(QStringLiteral("supplierRetry"));
    AppTheme::setVariant(m_retry, QStringLiteral("text"));
    // Loads again without touching the search or the page held in the state.
    connect(m_retry, &QPushButton::clicked, this, [this] { run(loadSuppliers()); });
    errorRow->addWidget(m_retry);
    column->addWidget(m_errorBar);

    m_stack = new QStackedWidget(body);
    listpage::addSpinnerPage(m_stack);
    QWidget *empty = emptypage::make(QStringLiteral("business"), QStringLiteral("ไม่พบซัพพลายเออร์"),
        QStringLiteral("ลองเปลี่ยนเงื่อนไขการค้นหา"), QStringLiteral("supplierListEmpty"), m_stack)
                         .page;
    // The hint is the page's last line; it shows only while a search is set.
    m_emptyHint = empty->findChildren<QLabel *>(Qt::FindDirectChildrenOnly).constLast();
    m_emptyHint->setObjectName(QStringLiteral("supplierEmptyHint"));
    m_stack->addWidget(empty);
    const listpage::RowsArea rows = listpage::makeRowsArea(m_stack);
    m_rows = rows.rows;
    m_rows->setObjectName(QStringLiteral("supplierRows"));
    m_stack->addWidget(rows.scroll);
    column->addWidget(m_stack, 1);

    m_paging = new PaginationControls(PaginationControls::Options {}, body);
    m_paging->setObjectName(QStringLiteral("supplierPaging"));
    listpage::followPaging(m_paging, m_state.list(), this, [this] { run(loadSuppliers()); });
    column->addWidget(m_paging);

    m_addButton = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("เพิ่มซัพพลายเออร์"), QStringLiteral("supplierAddButton"));
    // No supplier means the form opens for a new one.
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(openForm(std::nullopt)); });
    // The button floats over the stack instead of sitting in a layout, so place() has to be called
    // whenever the stack may have moved or changed size.
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, m_stack);

    // Connected before the first load is queued, so that its changes reach refresh().
    connect(&m_state, &SupplierListState::changed, this, &SupplierListScreen::refresh);
    refresh();
    // The first page is fetched once the first frame is drawn.
    QTimer::singleShot(0, this, [this] { run(loadSuppliers()); });
}

SupplierListScreen::~SupplierListScreen() = default;

// Signal handlers and the event filter cannot await, so their tasks are handed over here to run on
// their own.
void SupplierListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void SupplierListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_addAnchor->place();
}

// Installed on the cards by makeCard(). The "supplierRow" property gives the position in m_shown:
// the third card carries 2 and opens m_shown.at(2).
bool SupplierListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A tap on a card (not on its menu button) opens the form for its supplier.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // An object without the property gives an invalid value and falls through to the base
        // class.
        const QVariant row = watched->property("supplierRow");
        if (row.isValid() && row.toInt() < m_shown.size()) {
            // openForm() takes the supplier by value, so the form keeps its own copy even if a
            // load replaces m_shown in the meantime.
            run(openForm(m_shown.at(row.toInt())));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Touches no widget: the result arrives through changed and refresh(), so there is nothing to
// guard after the wait.
QCoro::Task<void> SupplierListScreen::loadSuppliers()
{
    co_await m_state.load();
}

// Can run any number of times, as everything is set anew from the state. Loading wins over empty
// and rows, while the error bar is set apart from that choice and can stand over each of the three
// pages.
void SupplierListScreen::refresh()
{
    const PagedList<Supplier> &list = m_state.list();
    m_errorBar->setVisible(list.error().has_value());
    m_errorText->setText(list.error().value_or(QString()));
    m_emptyHint->setVisible(m_state.showsSearchHint());
    if (list.isLoading())
        m_stack->setCurrentIndex(SupplierLoading);
    else
        m_stack->setCurrentIndex(list.isEmpty() ? SupplierEmpty : SupplierRows);
    fillRows();
    m_paging->setVisible(!list.isLoading() && !list.isEmpty());
    m_paging->setValues(list.page(), list.totalPages(), list.totalRecords(), list.perPage());
    // Comes last because showing or hiding the error bar and the paging changes the room left for
    // the stack, to which the button is anchored.
    m_addAnchor->place();
}

void SupplierListScreen::fillRows()
{
    // refresh() calls this on every change, also when just a flag changed. False means the cards
    // already belong to the current load; otherwise m_shown now holds the new page.
    if (!purchasinglook::takeNewLoad(m_shownLoad, m_shown, m_state.list()))
        return;
    QLayout *layout = m_rows->layout();
    // The old cards and the stretch have to be gone before the new cards are made, since
    // makeCard() takes its number from the layout's count and the first one must get 0.
    listpage::clearLayout(layout);
    for (const Supplier &supplier : m_shown)
        layout->addWidget(makeCard(supplier));
    // Added after the last card to keep a short list at the top; an earlier stretch would count as
    // an item and shift the numbers of the cards. The cast needs the rows' layout to be a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(layout)->addStretch(1);
}

// Has to be called in the order of m_shown, with each card added to the layout before the next is
// made, because the card's number is read from that layout.
QWidget *SupplierListScreen::makeCard(const Supplier &supplier)
{
    QLabel *badge = purchasinglook::letterBadge(SupplierListState::badgeText(supplier.name),
        supplier.isActive ? AppTheme::kPrimary : AppTheme::kTextHint, kSupplierBadge, nullptr);
    badge->setObjectName(QStringLiteral("supplierBadge"));
    const listpage::CardRow card = listpage::makeCardRow(
        m_rows, QStringLiteral("supplierCard"), badge, supplier.name, QStringLiteral("supplierCardName"));
    auto *details = new QHBoxLayout;
    details->setSpacing(AppTheme::kGap);
    // Both a missing and an empty contact are left out, so that no label stands without a value;
    // the phone below is treated the same way.
    if (supplier.contactPerson && !supplier.contactPerson->isEmpty()) {
        QLabel *contact
            = detailkit::line(QStringLiteral("ผู้ติดต่อ: ") + *supplier.contactPerson, QStringLiteral("muted"), card.card);
        contact->setObjectName(QStringLiteral("supplierCardContact"));
        details->addWidget(contact);
    }
    if (supplier.phone && !supplier.phone->isEmpty()) {
        QLabel *phone = detailkit::line(QStringLiteral("โทร: ") + *supplier.phone, QStringLiteral("muted"), card.card);
        phone->setObjectName(QStringLiteral("supplierCardPhone"));
        details->addWidget(phone);
    }
    QLabel *status = tagkit::tag(supplier.isActive ? QStringLiteral("ใช้งาน") : QStringLiteral("ไม่ใช้งาน"),
        supplier.isActive ? QStringLiteral("success") : QStringLiteral("error"), card.card);
    status->setObjectName(QStringLiteral("supplierCardStatus"));
    details->addWidget(status);
    details->addStretch(1);
    card.texts->addLayout(details);

    // Both handlers capture the supplier by value: the reference passed in points into m_shown,
    // which a later load replaces.
    QToolButton *menu = listpage::makeEditDeleteMenu(
        card.card, QStringLiteral("supplierCardMenu"), QStringLiteral("supplierEditItem"),
        QStringLiteral("supplierDeleteItem"), this, [this, supplier] { run(openForm(supplier)); },
        [this, supplier] { run(deleteSupplier(supplier)); });
    // The menu comes ready-made from listpage; its entries are found by the object names given
    // above, so their order in the menu does not matter.
    for (QAction *action : menu->menu()->actions()) {
        if (action->objectName() == u"supplierEditItem") {
            action->setText(TranslationExtension::tr(QStringLiteral("edit")));
            action->setIcon(QIcon(
                CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium))));
        } else if (action->objectName() == u"supplierDeleteItem") {
            action->setText(TranslationExtension::tr(QStringLiteral("delete")));
        }
    }
    card.row->addWidget(menu);
    card.card->setCursor(Qt::PointingHandCursor);
    // The card is not in the layout yet, so the count is its own position: 0 for the first, 1 for
    // the second.
    card.card->setProperty("supplierRow", int(m_rows->layout()->count()));
    card.card->installEventFilter(this);
    return card.card;
}

// The supplier is taken by value because the task may go on after the caller's copy is gone.
QCoro::Task<void> SupplierListScreen::openForm(std::optional<Supplier> supplier)
{
    const QPointer<SupplierListScreen> alive(this);
    const std::optional<QVariant> saved
        = co_await core::openPage(this, new SupplierFormScreen(m_scope, std::move(supplier)));
    // Fetches again only if the screen still exists, the form gave an answer and that answer is
    // true. A form closed without saving leaves the list as it is.
    if (alive && saved && saved->toBool())
        co_await loadSuppliers();
}

QCoro::Task<void> SupplierListScreen::deleteSupplier(Supplier supplier)
{
    const QPointer<SupplierListScreen> alive(this);
    questionkit::Question question;
    question.objectName = QStringLiteral("supplierDeleteQuestion");
    question.title = TranslationExtension::tr(QStringLiteral("delete"));
    question.text = SupplierListState::deleteQuestion(supplier.name);
    question.cancelLabel = TranslationExtension::tr(QStringLiteral("cancel"));
    question.confirmLabel = TranslationExtension::tr(QStringLiteral("delete"));
    const bool yes = co_await questionkit::ask(this, question);
    // The screen may have been closed while the question was open; m_state must not be used then.
    if (!yes || !alive)
        co_return;
    const Outcome outcome = co_await m_state.deleteSupplier(supplier.id);
    // An outcome without a message ends here quietly, with neither a snack bar nor a new fetch.
    if (!alive || outcome.message.isEmpty())
        co_return;
    showSnack(this, outcome.message, outcome.ok ? Kind::Success : Kind::Error);
    // After a refused delete the cards stay, as nothing has changed on the page.
    if (outcome.ok)
        co_await loadSuppliers();
}
