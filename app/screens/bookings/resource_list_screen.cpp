/*
 * Builds a page of resource cards with search, type chips and a menu on each card, and redraws it
 * when the state object reports a change. User input starts a coroutine on m_state through
 * core::runDetached; the answer comes back by the changed signal, which calls refresh() to hand
 * the current resources to the card list. The add, edit, switch and delete flows suspend while a
 * form, a question or a request is pending. Since the screen can be destroyed meanwhile, each of
 * them keeps a QPointer to it and tests that before touching a member again.
 */
#include "screens/bookings/resource_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "screens/bookings/booking_card_list.h"
#include "screens/bookings/resource_form_screen.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tag_kit.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ResourceListScreen");

// Draws a 44 px disc in the resource's colour with a 24 px icon of its type in the middle, at an
// offset of (44 - 24) / 2 = 10. A colour text that parsedColor() cannot read gives
// kResourceFallback.
QLabel *resourceAvatar(const Resource &resource, QWidget *parent)
{
    QPixmap circle(44, 44);
    // A new QPixmap has undefined pixels, so without this the corners outside the disc could show
    // garbage.
    circle.fill(Qt::transparent);
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(
        ResourceListState::parsedColor(resource.color.value_or(QString())).value_or(AppTheme::kResourceFallback)));
    painter.drawEllipse(0, 0, 44, 44);
    painter.drawPixmap(10, 10,
        CustomIcons::materialIcon(
            ResourceListState::typeIcon(resource.resourceType), 24, QColor(AppTheme::kOnPrimary)));
    // The painter has to let go of the pixmap before the label takes its copy.
    painter.end();
    auto *avatar = new QLabel(parent);
    avatar->setPixmap(circle);
    return avatar;
}

} // namespace

ResourceListScreen::ResourceListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("ResourceListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จัดการทรัพยากร"));
    listpage::addMenus(scaffold, this);
    QVBoxLayout *body = scaffold->bodyLayout();

    // The callback reads m_search when it runs, not when it is created, so it may name the member
    // that is only assigned once this call returns.
    m_search = listpage::makeSearchField(scaffold->body(), QStringLiteral("resourceSearchField"),
        QStringLiteral("ค้นหาทรัพยากร"), [this] { core::runDetached(m_state.setSearch(m_search->text()), kOwner); });
    body->addWidget(m_search);
    // Each chip pairs a label with the filter value that pressType() receives; std::nullopt on the
    // last one means no type filter. The second callback opens the form without a resource, which
    // is how a new one is added.
    m_list = std::make_unique<bookinglook::CardList>(
        scaffold, this,
        bookinglook::CardListLook { QStringLiteral("resourceTypeChip"),
            { { QStringLiteral("พนักงาน"), Resource::kStaff }, { QStringLiteral("ห้อง"), Resource::kRoom },
                { QStringLiteral("อุปกรณ์"), Resource::kEquipment }, { QStringLiteral("ทั้งหมด"), std::nullopt } },
            listpage::StateTexts { QStringLiteral("resourceList"), {}, QStringLiteral("ลองใหม่"),
                QStringLiteral("inventory_2"), QStringLiteral("ไม่มีทรัพยากร") },
            QStringLiteral("เพิ่มทรัพยากร"), QStringLiteral("resourceAddButton") },
        [this](std::optional<QString> type) { core::runDetached(m_state.pressType(type), kOwner); },
        [this] { core::runDetached(openForm(std::nullopt), kOwner); });
    connect(m_list->faces().retry, &QPushButton::clicked, this, [this] { core::runDetached(m_state.load(), kOwner); });

    // The order matters: connect first so that no change made by load() is missed, draw the
    // initial state once by hand because no signal has come yet, then start loading.
    connect(&m_state, &ResourceListState::changed, this, &ResourceListScreen::refresh);
    refresh();
    core::runDetached(m_state.load(), kOwner);
}

// Defined here because the header only forward-declares CardList, and the unique_ptr needs the
// complete type to delete it.
ResourceListScreen::~ResourceListScreen() = default;

// Passes makeCard() as a factory, so the card list decides when a card is built; m_shown goes
// along as the list kept between calls.
void ResourceListScreen::refresh()
{
    m_list->show(m_state.face(), m_state.resources().error(), m_state.typeFilter());
    m_list->showCards(
        m_state.resources().resources(), m_shown, [this](const Resource &resource) { return makeCard(resource); });
}

// Builds one card without a parent; whoever receives the returned frame has to place it in the
// widget tree. The widgets added here are children of the card and go with it. The menu actions
// hold their own copy of the resource, as the reference passed in need not outlive this call.
QFrame *ResourceListScreen::makeCard(const Resource &resource)
{
    const listpage::CardRow card = listpage::makeCardRow(nullptr, QStringLiteral("resourceCard"),
        resourceAvatar(resource, nullptr), resource.name, QStringLiteral("resourceCardName"));
    // An inactive resource is marked twice: by this badge beside the texts and by the fading of
    // the whole card further down.
    if (!resource.isActive) {
        QLabel *off = tagkit::tag(QStringLiteral("ปิดใช้งาน"), QStringLiteral("error"), card.card);
        off->setObjectName(QStringLiteral("resourceInactiveBadge"));
        card.row->addWidget(off);
    }
    card.texts->addWidget(
        detailkit::plain(ResourceListState::typeLabel(resource.resourceType), QStringLiteral("muted"), card.card));
    if (resource.description)
        card.texts->addWidget(detailkit::plain(*resource.description, QStringLiteral("muted"), card.card));
    QLabel *today = detailkit::plain(
        QStringLiteral("การจองวันนี้: ") + QString::number(resource.bookingsToday), QStringLiteral("muted"), card.card);
    today->setObjectName(QStringLiteral("resourceCardToday"));
    card.texts->addWidget(today);
    // The effect covers the card and its children, so the menu button is drawn at half strength
    // too but still takes clicks, which is needed to switch the resource on again. The card owns
    // the effect.
    if (!resource.isActive) {
        auto *faded = new QGraphicsOpacityEffect(card.card);
        faded->setOpacity(0.5);
        card.card->setGraphicsEffect(faded);
    }

    auto *more = new QToolButton(card.card);
    more->setObjectName(QStringLiteral("resourceCardMenu"));
    AppTheme::setVariant(more, QStringLiteral("icon"));
    more->setIcon(
        CustomIcons::materialIcon(QStringLiteral("more_vert"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    // Icon and text name what the click will do, not the present state: an active resource offers
    // "ปิดใช้งาน" with the block icon.
    QAction *toggleAction = menu->addAction(
        CustomIcons::materialIcon(resource.isActive ? QStringLiteral("block") : QStringLiteral("check_circle"),
            AppTheme::kIconSize, QColor(AppTheme::kTextMedium)),
        resource.isActive ? QStringLiteral("ปิดใช้งาน") : QStringLiteral("เปิดใช้งาน"));
    toggleAction->setObjectName(QStringLiteral("resourceToggleAction"));
    menu->addSeparator();
    QAction *edit = menu->addAction(
        CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)),
        QStringLiteral("แก้ไข"));
    edit->setObjectName(QStringLiteral("resourceEditAction"));
    QAction *drop = menu->addAction(
        CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)),
        QStringLiteral("ลบ"));
    drop->setObjectName(QStringLiteral("resourceDeleteAction"));
    listpage::keepMenuInWindow(menu, more);
    more->setMenu(menu);
    // Each action runs after the menu has closed.
    connect(toggleAction, &QAction::triggered, this, [this, resource] {
        // A zero timeout waits for the next pass of the event loop. With this as the context
        // object, the call is dropped if the screen is destroyed before then.
        QTimer::singleShot(0, this, [this, resource] { core::runDetached(toggle(resource), kOwner); });
    });
    connect(edit, &QAction::triggered, this, [this, resource] {
        QTimer::singleShot(0, this, [this, resource] { core::runDetached(openForm(resource), kOwner); });
    });
    connect(drop, &QAction::triggered, this, [this, resource] {
        QTimer::singleShot(0, this, [this, resource] { core::runDetached(remove(resource), kOwner); });
    });
    card.row->addWidget(more);
    return card.card;
}

// Opens the form to edit the given resource, or to add one for std::nullopt, and reloads the list
// only after a save. Does nothing when the screen has no navigator above it.
QCoro::Task<void> ResourceListScreen::openForm(std::optional<Resource> resource)
{
    const QPointer<ResourceListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const QVariant saved = co_await nav->pushForResult(new ResourceFormScreen(m_scope, std::move(resource)),
        core::RouteSettings { QStringLiteral("/resource-form"), {} });
    // A form closed without a result gives an invalid QVariant, whose toBool() is false, so the
    // list stays as it is. The test of alive comes first because m_state is part of the screen.
    if (alive && saved.toBool())
        co_await m_state.load();
}

// Switches a resource on or off, reports the outcome and reloads after success. The resource is
// taken by value, here and in remove(), because the coroutine goes on after its caller has
// returned and a reference could dangle.
QCoro::Task<void> ResourceListScreen::toggle(Resource resource)
{
    const QPointer<ResourceListScreen> alive(this);
    const Outcome outcome = co_await m_state.toggleActive(std::move(resource));
    // An empty message means there is nothing to tell, and it ends the flow before the reload as
    // well, whatever ok says.
    if (!alive || outcome.message.isEmpty())
        co_return;
    // A failure is shown as an error and leaves the list unreloaded.
    core::showSnack(this, outcome.message, outcome.ok ? core::SnackKind::Success : core::SnackKind::Error);
    if (outcome.ok)
        co_await m_state.load();
}

// Asks first and deletes only on a yes. Unlike toggle(), it calls no load() afterwards, so the
// card can only go through the changed signal of m_state.
QCoro::Task<void> ResourceListScreen::remove(Resource resource)
{
    const QPointer<ResourceListScreen> alive(this);
    // The question text is built from the resource here, before the resource is moved into
    // deleteResource() below.
    const questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("resourceDeleteQuestion"), ResourceListState::deleteQuestion(resource));
    const bool confirmed = co_await questionkit::ask(this, question);
    // The question can stay open for long, so the screen is checked before the answer is used, and
    // again after the delete.
    if (!alive || !confirmed)
        co_return;
    const Outcome outcome = co_await m_state.deleteResource(std::move(resource));
    if (alive && !outcome.message.isEmpty())
        core::showSnack(this, outcome.message, outcome.ok ? core::SnackKind::Success : core::SnackKind::Error);
}
