/*
 * Shows one pricelist as three cards and offers to edit it, switch its status or delete it. The
 * constructor builds the bar and a stack of three pages, shows the pricelist it was given and
 * starts a load. Every change then arrives through the state's changed signal at refresh(), which
 * updates the bar, picks the page and, once there is something to show, builds the cards anew. The
 * actions are coroutines started through run(); they work on the state and leave the redrawing to
 * that signal.
 */
#include "screens/pricelists/pricelist_detail_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/pricelists/pricelist_provider.h"
#include "screens/pricelists/pricelist_form_screen.h"
#include "screens/pricelists/pricelist_look.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("PricelistDetailScreen");
constexpr int kInfoLabelWidth = 140;

// One label and value side by side. The label's width is fixed so that the values of all rows
// start at the same place, and the label doubles as the value's accessible name. All values share
// one object name, so the accessible name is what tells them apart.
QWidget *infoRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel *name = detailkit::plain(label + QStringLiteral(":"), QStringLiteral("muted"), row);
    name->setFixedWidth(kInfoLabelWidth);
    line->addWidget(name, 0, Qt::AlignTop);
    QLabel *shown = detailkit::plain(value, QString(), row);
    shown->setObjectName(QStringLiteral("pricelistInfoValue"));
    shown->setAccessibleName(label);
    line->addWidget(shown, 1);
    return row;
}

// The object name goes on the text label, not on the row, so a lookup by that name gives the label
// with its text.
QWidget *iconLine(const QString &icon, QRgb color, const QString &text, const QString &name, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(detailkit::iconLabel(icon, AppTheme::kIconSize, color, row));
    QLabel *label = detailkit::plain(text, QString(), row);
    label->setObjectName(name);
    line->addWidget(label, 1);
    return row;
}

} // namespace

PricelistDetailScreen::PricelistDetailScreen(core::AppScope &scope, Pricelist pricelist, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<PricelistProvider>(), std::move(pricelist))
{
    setObjectName(QStringLiteral("PricelistDetailScreen"));
    m_scaffold = PageScaffold::fill(this, m_state.pricelist().name);
    m_barSpinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), 20, m_scaffold);
    m_scaffold->addActionWidget(m_barSpinner);
    m_edit = m_scaffold->addAction(QStringLiteral("edit"), QStringLiteral("แก้ไข"));
    m_edit->setObjectName(QStringLiteral("pricelistDetailEdit"));
    connect(m_edit, &QToolButton::clicked, this, [this] { run(navigateToEdit()); });
    m_menu = m_scaffold->addAction(QStringLiteral("more_vert"), QStringLiteral("เมนู"));
    m_menu->setObjectName(QStringLiteral("pricelistDetailMenu"));
    // With an instant popup the button opens its menu on press by itself, so no clicked handler is
    // connected.
    m_menu->setPopupMode(QToolButton::InstantPopup);

    QWidget *body = m_scaffold->body();
    m_stack = new QStackedWidget(body);
    // The pages are added in the order that refresh() counts on: the spinner is 0, the error page
    // 1 and the cards 2.
    listpage::addSpinnerPage(m_stack);

    auto *errorPage = new QWidget(m_stack);
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->addStretch(1);
    errorColumn->addWidget(
        detailkit::bigIcon(QStringLiteral("error"), AppTheme::kDanger, errorPage), 0, Qt::AlignCenter);
    m_errorText = detailkit::plain(QString(), QStringLiteral("error"), errorPage);
    m_errorText->setObjectName(QStringLiteral("pricelistDetailError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    m_retry = new QPushButton(QStringLiteral("ลองใหม่"), errorPage);
    m_retry->setObjectName(QStringLiteral("pricelistDetailRetry"));
    connect(m_retry, &QPushButton::clicked, this, [this] { run(m_state.load()); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(errorPage);

    const listpage::RowsArea cards = listpage::makeCardColumn(m_stack);
    m_cards = cards.layout;
    // No round add button here: only the theme's large gap under the last card.
    m_cards->setContentsMargins(0, 0, 0, AppTheme::kGapLarge);
    m_stack->addWidget(cards.scroll);
    m_scaffold->bodyLayout()->addWidget(m_stack, 1);

    connect(&m_state, &PricelistDetailState::changed, this, &PricelistDetailScreen::refresh);
    // Run once by hand, as no change has been signalled yet. The title, bar and page are thus set
    // before the load begins.
    refresh();
    run(m_state.load());
}

PricelistDetailScreen::~PricelistDetailScreen() = default;

// A task can be moved but not copied, so it is taken by value and moved on. All work started from
// a button or the menu passes through here.
void PricelistDetailScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void PricelistDetailScreen::refresh()
{
    using Face = PricelistDetailState::Face;
    const Face face = m_state.face();
    const Pricelist &pricelist = m_state.pricelist();
    m_scaffold->setTitle(pricelist.name);
    // The spinner takes the place of the edit and menu buttons while the state is loading, so
    // neither can be pressed then.
    m_barSpinner->setVisible(m_state.isLoading());
    m_edit->setVisible(!m_state.isLoading());
    m_menu->setVisible(!m_state.isLoading());
    // setMenu() does not take ownership, so without this each refresh would leave an old menu
    // behind. The deletion is put off to the event loop because a refresh can be set off by one of
    // that menu's own actions.
    if (QMenu *old = m_menu->menu())
        old->deleteLater();
    // Built anew each time from the pricelist as it is now, so the entries can follow a change of
    // its status.
    m_menu->setMenu(pricelistlook::makeMenu(
        pricelist, m_menu, { {}, [this] { run(toggleStatus()); }, [this] { run(deletePricelist()); } }));
    m_errorText->setText(m_state.error().value_or(QString()));
    m_stack->setCurrentIndex(face == Face::loading ? 0 : face == Face::failed ? 1 : 2);
    // The cards are rebuilt only when they are the page on show; under the spinner or the error
    // the old ones stay untouched.
    if (face == Face::shown)
        rebuildCards();
}

void PricelistDetailScreen::rebuildCards()
{
    // Takes items from the front until one is left. That last item of the column stays at the end,
    // and the new cards are inserted before it at 0, 1 and 2.
    while (m_cards->count() > 1) {
        QLayoutItem *item = m_cards->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // deleteLater() keeps the widget alive until control returns to the event loop. Until
            // then it is hidden so that it does not show among the new cards, and its name is
            // cleared so that a lookup finds the new card and not this one.
            widget->hide();
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller. Deleting it frees only the layout's entry,
        // not the widget, which has its own deletion above.
        delete item;
    }
    QWidget *parent = m_cards->parentWidget();
    const Pricelist &pricelist = m_state.pricelist();

    QFrame *info = cardkit::titled(QStringLiteral("ข้อมูลทั่วไป"), parent, QStringLiteral("pricelistInfoCard"));
    info->layout()->addWidget(infoRow(QStringLiteral("ชื่อรายการราคา"), pricelist.name, info));
    // A description that is missing or empty gets no row, rather than a label with nothing beside
    // it.
    if (pricelist.description && !pricelist.description->isEmpty())
        info->layout()->addWidget(infoRow(QStringLiteral("คำอธิบาย"), *pricelist.description, info));
    info->layout()->addWidget(
        infoRow(QStringLiteral("สร้างเมื่อ"), PricelistDetailState::timeText(pricelist.createdAt), info));
    info->layout()->addWidget(
        infoRow(QStringLiteral("แก้ไขล่าสุด"), PricelistDetailState::timeText(pricelist.updatedAt), info));
    m_cards->insertWidget(0, info);

    QFrame *status = cardkit::titled(QStringLiteral("สถานะและการตั้งค่า"), parent, QStringLiteral("pricelistStatusCard"));
    status->layout()->addWidget(pricelistlook::statusLine(pricelist.isActive, status));
    // Both branches give the text the same object name, so there is exactly one such line and only
    // its icon, colour and words differ.
    status->layout()->addWidget(pricelist.isDefault
            ? iconLine(QStringLiteral("star"), AppTheme::kWarning, QStringLiteral("รายการราคาค่าเริ่มต้น"),
                QStringLiteral("pricelistDefaultLine"), status)
            : iconLine(QStringLiteral("star_border"), AppTheme::kTextHint, QStringLiteral("รายการราคาทั่วไป"),
                QStringLiteral("pricelistDefaultLine"), status));
    m_cards->insertWidget(1, status);

    QFrame *prices = cardkit::titled(QStringLiteral("ราคาสินค้า"), parent, QStringLiteral("pricelistPricesCard"));
    // A count text that is not set means the card holds a single hint line instead of rows.
    if (const std::optional<QString> count = m_state.priceCountText()) {
        QLabel *countText = detailkit::plain(*count, QStringLiteral("muted"), prices);
        countText->setObjectName(QStringLiteral("pricelistPriceCount"));
        prices->layout()->addWidget(countText);
        // The rows are those the state chooses to show; when it also gives a text for the rest,
        // that closes the card below them.
        for (const ProductPrice &price : m_state.shownPrices()) {
            auto *row = new QWidget(prices);
            row->setObjectName(QStringLiteral("pricelistPriceRow"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(detailkit::iconLabel(
                QStringLiteral("inventory_2"), AppTheme::kIconSize, AppTheme::kTextSecondary, row));
            auto *names = new QVBoxLayout;
            QLabel *name = detailkit::plain(PricelistDetailState::productText(price), QString(), row);
            name->setObjectName(QStringLiteral("pricelistPriceProduct"));
            names->addWidget(name);
            // The product and its barcode stand in a column of their own, so a price without a
            // barcode simply has a lower row.
            if (price.barcode) {
                QLabel *barcode
                    = detailkit::plain(QStringLiteral("Barcode: ") + *price.barcode, QStringLiteral("muted"), row);
                barcode->setObjectName(QStringLiteral("pricelistPriceBarcode"));
                names->addWidget(barcode);
            }
            line->addLayout(names, 1);
            QLabel *amount = detailkit::strong(PricelistDetailState::priceText(price), AppTheme::kSuccessText, row);
            amount->setObjectName(QStringLiteral("pricelistPriceAmount"));
            line->addWidget(amount);
            prices->layout()->addWidget(row);
        }
        if (const std::optional<QString> more = m_state.moreText()) {
            QLabel *moreText = detailkit::plain(*more, QStringLiteral("muted"), prices);
            moreText->setObjectName(QStringLiteral("pricelistPriceMore"));
            prices->layout()->addWidget(moreText);
        }
    } else {
        prices->layout()->addWidget(iconLine(QStringLiteral("inventory_2"), AppTheme::kTextHint,
            QStringLiteral("ยังไม่มีการกำหนดราคาสินค้า"), QStringLiteral("pricelistNoPrices"), prices));
    }
    m_cards->insertWidget(2, prices);
}

QCoro::Task<void> PricelistDetailScreen::navigateToEdit()
{
    const std::optional<QVariant> closed
        = co_await core::openPage(this, new PricelistFormScreen(m_scope, m_state.pricelist()),
            core::RouteSettings { QStringLiteral("/pricelist-form"), {} });
    // Reloads only if the form closed with a value. Closing it without one leaves the pricelist on
    // screen as it is.
    if (closed)
        co_await m_state.load();
}

QCoro::Task<void> PricelistDetailScreen::toggleStatus()
{
    const QPointer<PricelistDetailScreen> alive(this);
    const PricelistDetailState::ChangeOutcome outcome = co_await m_state.toggleStatus();
    // The outcome is told whether the change succeeded or not, but only if the screen outlived the
    // wait, since tell() is given the screen itself.
    if (alive)
        pricelistlook::tell(this, outcome);
}

// Two waits follow one another here, the question and the deletion, and the screen is checked
// after each before it is used again.
QCoro::Task<void> PricelistDetailScreen::deletePricelist()
{
    const QPointer<PricelistDetailScreen> alive(this);
    // Is told whether this is the default pricelist, so that the answer can depend on it; without
    // a yes nothing is deleted.
    const bool confirmed
        = co_await pricelistlook::mayDelete(this, m_state.pricelist().isDefault, m_state.deleteQuestion());
    if (!alive || !confirmed)
        co_return;
    const PricelistDetailState::ChangeOutcome outcome = co_await m_state.deletePricelist();
    if (!alive)
        co_return;
    // Told before the page is left, while this screen is still there to tell it from.
    pricelistlook::tell(this, outcome);
    // A failed deletion keeps the screen open. On success the page closes with the value true,
    // which whoever opened it can read as a sign that something changed. Without a navigator above
    // this widget nothing is closed.
    if (outcome.ok)
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
}
