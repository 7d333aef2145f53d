/*
 * Shows the payment methods as cards, filtered by status and sorted by display order, and lets
 * permitted users add, edit, switch or delete them. Its display state is the loading flag, the
 * error text and the last list; loadPaymentMethods() changes these and calls rebuild(), which
 * draws the whole list area anew from them. Card menus lead through onCardAction() to detached
 * coroutines that call the provider, have the cart reload its methods after a change and then load
 * the list again. The page can close during any await, so the coroutines that touch it afterwards
 * watch it through a QPointer.
 */
#include "screens/settings/payment_method_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/settings/payment_method_provider.h"
#include "screens/settings/payment_method_form_screen.h"
#include "screens/users/user_display.h"
#include "services/api/api_exceptions.h"
#include "theme/app_theme.h"
#include "widgets/action_menu.h"
#include "widgets/app_drawer.h"
#include "widgets/detail_kit.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using Kind = core::SnackBarHost::Kind;

namespace {

const QString kOwner = QStringLiteral("PaymentMethodListScreen");

// The page's questions, in a question dialog named "paymentMethodDialog".
QCoro::Task<bool> askPaymentMethodQuestion(QWidget *window, const QString &title, const QString &text,
    const QString &confirm, const QString &variant, const QString &cancel)
{
    // Not a coroutine itself: the question is filled in completely before the task of
    // questionkit::ask is handed back, so the reference parameters are read while the caller's
    // strings still exist.
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("paymentMethodDialog"), title, text, confirm);
    question.confirmVariant = variant;
    question.cancelLabel = cancel;
    question.textObjectName = QStringLiteral("paymentMethodDialogText");
    question.cancelObjectName = QStringLiteral("paymentMethodDialogCancel");
    question.confirmObjectName = QStringLiteral("paymentMethodDialogConfirm");
    return questionkit::ask(window, std::move(question));
}

} // namespace

PaymentMethodListScreen::PaymentMethodListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_auth(scope.get<AuthProvider>())
    , m_provider(scope.get<PaymentMethodProvider>())
{
    setObjectName(QStringLiteral("PaymentMethodListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("Payment Methods"));
    listpage::addMenus(scaffold, this);
    QToolButton *refresh = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("paymentMethodRefresh"));
    connect(refresh, &QToolButton::clicked, this, [this] { core::runDetached(loadPaymentMethods(), kOwner); });

    QVBoxLayout *body = scaffold->bodyLayout();
    auto *filterPanel = new QFrame(scaffold->body());
    AppTheme::setVariant(filterPanel, QStringLiteral("card"));
    auto *filterRow = new QHBoxLayout(filterPanel);
    filterRow->addWidget(new QLabel(QStringLiteral("Filter by Status"), filterPanel));
    m_filterBox = new QComboBox(filterPanel);
    m_filterBox->setObjectName(QStringLiteral("paymentMethodFilter"));
    m_filterBox->addItems({ QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Inactive") });
    // The activated signal comes from the user's choice, not from setting the index in code, and
    // also when the same entry is picked again, which then simply loads once more.
    connect(m_filterBox, &QComboBox::activated, this, [this](int index) {
        // Relies on the order of the entries above: 0 is All and gives no filter, 1 is Active and
        // gives true, 2 is Inactive and gives false. A new entry has to be matched here.
        m_filter = index == 0 ? std::nullopt : std::optional<bool>(index == 1);
        core::runDetached(loadPaymentMethods(), kOwner);
    });
    filterRow->addWidget(m_filterBox, 1);
    body->addWidget(filterPanel);

    const listpage::RowsArea rows = listpage::makeRowsArea(scaffold->body());
    QScrollArea *scroll = rows.scroll;
    m_listArea = rows.rows;
    m_listLayout = rows.layout;
    body->addWidget(scroll, 1);

    m_addButton = listpage::makeAddButton(
        this, QStringLiteral("add"), QStringLiteral("Add Payment Method"), QStringLiteral("paymentMethodAdd"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { core::runDetached(openForm(std::nullopt), kOwner); });
    m_addAnchor = FloatingButtonAnchor::attach(m_addButton, scroll);

    // The add button and the card menus depend on the user's role, so a change of user redraws the
    // page from the methods it already holds, without a new request.
    connect(&m_auth, &AuthProvider::changed, this, &PaymentMethodListScreen::rebuild);
    // Needs the list layout, the add button and its anchor, so it comes after all three are made.
    rebuild();
    core::afterFrame(this, [this] { core::runDetached(loadPaymentMethods(), kOwner); });
}

PaymentMethodListScreen::~PaymentMethodListScreen() = default;

bool PaymentMethodListScreen::canEdit() const
{
    // With nobody signed in there is no user to ask, and editing is refused.
    const auto &user = m_auth.currentUser();
    return user && (user->role() == u"admin" || user->role() == u"manager");
}

bool PaymentMethodListScreen::canDelete(const PaymentMethod &method) const
{
    // Stricter than canEdit(): a manager may edit and switch a method but not delete it, and a
    // system method cannot be deleted here even by an administrator.
    const auto &user = m_auth.currentUser();
    return user && user->role() == u"admin" && !method.isSystem;
}

QCoro::Task<void> PaymentMethodListScreen::loadPaymentMethods()
{
    const QPointer<PaymentMethodListScreen> alive(this);
    // Each load takes a ticket, and only the newest one may change the page. If the user picks
    // Active and then Inactive before the first answer arrives, the Active answer is dropped
    // whenever it comes, and the page stays busy until the Inactive one is in.
    const quint64 ticket = m_latestLoad.begin();
    m_loading = true;
    m_error.reset();
    rebuild();
    try {
        QList<PaymentMethod> methods = co_await m_provider.getPaymentMethods(m_filter);
        if (!alive || !m_latestLoad.isLatest(ticket))
            co_return;
        // The stable sort keeps methods with the same order number in the sequence the provider
        // returned: A with 2, B with 1 and C with 1 become B, C, A.
        std::stable_sort(methods.begin(), methods.end(),
            [](const PaymentMethod &a, const PaymentMethod &b) { return a.displayOrder < b.displayOrder; });
        m_methods = std::move(methods);
    } catch (...) {
        // An outdated failure is dropped as well; otherwise it would replace the newer load's
        // progress bar or list with an error.
        if (!alive || !m_latestLoad.isLatest(ticket))
            co_return;
        m_error = userdisplay::failureText(std::current_exception());
    }
    // Reached only by the newest load, after success or failure, so an older one cannot end the
    // busy state early.
    m_loading = false;
    rebuild();
}

void PaymentMethodListScreen::rebuild()
{
    // Everything is removed and one state is drawn, checked in this order: busy, error, empty,
    // cards. After a failed load m_methods still holds the previous list, but the error is tested
    // first and hides it.
    listpage::clearLayout(m_listLayout);
    const auto centred = [this](QWidget *widget) { listpage::addCentred(m_listLayout, widget); };
    if (m_loading) {
        centred(listpage::makeBusyBar(m_listArea, QStringLiteral("paymentMethodProgress")));
    } else if (m_error) {
        auto *box = new QWidget(m_listArea);
        auto *column = new QVBoxLayout(box);
        auto *icon = new QLabel(box);
        icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("error_outline"), 48, QColor(AppTheme::kDanger)));
        column->addWidget(icon, 0, Qt::AlignCenter);
        auto *text = new QLabel(*m_error, box);
        text->setObjectName(QStringLiteral("paymentMethodError"));
        text->setWordWrap(true);
        AppTheme::setVariant(text, QStringLiteral("errorBody"));
        column->addWidget(text, 0, Qt::AlignCenter);
        auto *retry = new QPushButton(QStringLiteral("Retry"), box);
        retry->setObjectName(QStringLiteral("paymentMethodRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { core::runDetached(loadPaymentMethods(), kOwner); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        centred(box);
    } else if (m_methods.isEmpty()) {
        centred(listpage::makeEmptyText(
            QStringLiteral("No payment methods found"), QStringLiteral("paymentMethodEmpty"), m_listArea));
    } else {
        for (const PaymentMethod &method : std::as_const(m_methods))
            m_listLayout->addWidget(buildCard(method));
        // Takes up the spare height below the cards, so that a short list stays at the top instead
        // of spreading out.
        m_listLayout->addStretch(1);
    }
    m_addButton->setVisible(canEdit());
    // The button floats over the scroll area outside any layout, so it is placed again after its
    // visibility may have changed.
    m_addAnchor->place();
}

QWidget *PaymentMethodListScreen::buildCard(const PaymentMethod &method)
{
    auto *card = new QFrame(m_listArea);
    card->setObjectName(QStringLiteral("paymentMethodCard_") + QString::number(method.id));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium);
    row->setSpacing(AppTheme::kGapMedium);
    // The badge colour tells active from inactive, while the number on it is the display order.
    const QString tone = method.isActive ? QStringLiteral("success") : QStringLiteral("neutral");
    auto *badge = new QLabel(QString::number(method.displayOrder), card);
    badge->setObjectName(QStringLiteral("paymentMethodOrder"));
    AppTheme::setVariant(badge, QStringLiteral("badge"), tone);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(AppTheme::kGapSmall);
    auto *nameRow = new QHBoxLayout;
    auto *name = new QLabel(method.name, card);
    name->setObjectName(QStringLiteral("paymentMethodName"));
    AppTheme::setVariant(name, QStringLiteral("subtitle"));
    nameRow->addWidget(name);
    if (method.isSystem) {
        QLabel *system = userdisplay::makeChip(QStringLiteral("SYSTEM"), QStringLiteral("primary"), card);
        system->setObjectName(QStringLiteral("paymentMethodSystem"));
        nameRow->addWidget(system);
    }
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    auto *line = new QLabel(QStringLiteral("Order: ") + QString::number(method.displayOrder)
            + QStringLiteral(" • Status: ") + (method.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive")),
        card);
    line->setObjectName(QStringLiteral("paymentMethodStatus"));
    AppTheme::setVariant(line, method.isActive ? QStringLiteral("success") : QStringLiteral("hint"));
    column->addWidget(line);
    row->addLayout(column, 1);

    // Without the right to edit, the card gets no menu at all. Delete is tested separately inside,
    // because a manager gets the menu without it.
    if (canEdit()) {
        auto *menuButton = new QToolButton(card);
        menuButton->setObjectName(QStringLiteral("paymentMethodMenu"));
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        AppTheme::setVariant(menuButton, QStringLiteral("icon"));
        menuButton->setIcon(detailkit::icon(QStringLiteral("more_vert")));
        auto *menu = new ActionMenu(menuButton);
        menu->addAction(detailkit::icon(QStringLiteral("edit")), QStringLiteral("Edit"))
            ->setData(QStringLiteral("edit"));
        // Both entries carry the same "toggle" data; only label and icon differ. The direction is
        // worked out in toggleStatus() from the method's own state.
        if (method.isActive)
            menu->addAction(detailkit::icon(QStringLiteral("block")), QStringLiteral("Disable"))
                ->setData(QStringLiteral("toggle"));
        else
            menu->addAction(detailkit::icon(QStringLiteral("check_circle")), QStringLiteral("Enable"))
                ->setData(QStringLiteral("toggle"));
        if (canDelete(method)) {
            QAction *remove = menu->addAction(
                detailkit::icon(QStringLiteral("delete"), AppTheme::kDanger), QStringLiteral("Delete"));
            remove->setData(QStringLiteral("delete"));
            ActionMenu::markDanger(remove);
        }
        // The method is captured by value because m_methods may be replaced by a later load, and a
        // reference into it would dangle.
        connect(menu, &QMenu::triggered, this,
            [this, method](QAction *action) { onCardAction(method, action->data().toString()); });
        menuButton->setMenu(menu);
        row->addWidget(menuButton, 0, Qt::AlignVCenter);
    }
    return card;
}

void PaymentMethodListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is not moved by a layout, so each new size of the page has to place it again.
    m_addAnchor->place();
}

void PaymentMethodListScreen::onCardAction(const PaymentMethod &method, const QString &action)
{
    // Compares the data set in buildCard(), not the visible labels, so labels can change freely.
    // The coroutines take the method by value and keep their own copy, which matters because a
    // reload can delete the card, and with it the menu's copy, while they are still waiting.
    if (action == u"edit")
        core::runDetached(openForm(method), kOwner);
    else if (action == u"toggle")
        core::runDetached(toggleStatus(method), kOwner);
    else if (action == u"delete")
        core::runDetached(deleteMethod(method), kOwner);
}

QCoro::Task<void> PaymentMethodListScreen::openForm(std::optional<PaymentMethod> method)
{
    const std::optional<QVariant> saved = co_await core::openPage(this, new PaymentMethodFormScreen(m_scope, method));
    // The form pops with true only after a successful save; closing it in another way leaves the
    // list as it is. The form has already had the cart reload its methods, so only this list is
    // left to refresh.
    if (saved && saved->toBool())
        co_await loadPaymentMethods();
}

QCoro::Task<void> PaymentMethodListScreen::toggleStatus(PaymentMethod method)
{
    const QPointer<PaymentMethodListScreen> alive(this);
    try {
        // Sends the opposite of the state held in the copy: an active method is sent false, an
        // inactive one true.
        co_await m_provider.togglePaymentMethodStatus(method.id, !method.isActive);
    } catch (...) {
        if (alive)
            core::showSnack(this,
                QStringLiteral("Failed to update payment method status: ")
                    + userdisplay::failureText(std::current_exception()),
                Kind::Error);
        co_return;
    }
    if (!alive)
        co_return;
    PaymentMethodFormScreen::reloadCartMethods(m_scope);
    // The copy still holds the state from before the call, so isActive being true here means that
    // the method has just been disabled.
    core::showSnack(this,
        method.isActive ? QStringLiteral("Payment method disabled successfully")
                        : QStringLiteral("Payment method enabled successfully"),
        Kind::Success);
    // Asks the provider again with the current filter instead of changing the card in place.
    co_await loadPaymentMethods();
}

QCoro::Task<void> PaymentMethodListScreen::deleteMethod(PaymentMethod method)
{
    // Both the question and the delete call suspend, so the page is checked after each. If it
    // closes during the question nothing is deleted; if it closes during the delete call, the cart
    // is still reloaded below but no message is shown.
    const QPointer<PaymentMethodListScreen> alive(this);
    core::AppScope &scope = m_scope; // the application's, outliving this page
    const QString question = QStringLiteral("Are you sure you want to delete \"") + method.name + QStringLiteral("\"?");
    const bool confirmed = co_await askPaymentMethodQuestion(window(), QStringLiteral("Confirm Delete"), question,
        QStringLiteral("Delete"), QStringLiteral("danger"), QStringLiteral("Cancel"));
    if (!confirmed || !alive)
        co_return;
    std::optional<QString> refusal; // related records keep the method
    try {
        co_await m_provider.deletePaymentMethod(method.id);
    } catch (const SmartDeleteException &refused) {
        // Only the text is kept here, because C++ does not allow co_await inside a catch handler;
        // the dialog that shows it is awaited after the try block.
        refusal = refused.message();
    } catch (...) {
        if (alive)
            core::showSnack(this,
                QStringLiteral("Failed to delete payment method: ")
                    + userdisplay::failureText(std::current_exception()),
                Kind::Error);
        co_return;
    }
    if (refusal) {
        if (alive)
            co_await askPaymentMethodQuestion(
                window(), QStringLiteral("Cannot Delete"), *refusal, QStringLiteral("OK"), QString(), QString());
        // A refused delete changed nothing, so neither the cart nor the list is loaded again.
        co_return;
    }
    // The method is gone on the server: the counter must not offer it, also if this page closed.
    PaymentMethodFormScreen::reloadCartMethods(scope);
    if (!alive)
        co_return;
    core::showSnack(this, QStringLiteral("Payment method deleted successfully"), Kind::Success, 4000);
    co_await loadPaymentMethods();
}
