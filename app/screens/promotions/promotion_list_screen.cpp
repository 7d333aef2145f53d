/*
 * Shows the promotions as a searchable list of cards and lets the user create, edit, switch on or
 * off, and delete them. A PromotionListState does the loading and the changes, and its changed
 * signal leads to refresh(), which picks one of four stacked pages and rebuilds the cards when
 * there are rows. User actions start coroutines through core::runDetached, since a Qt slot cannot
 * await them. Create and edit go through the form route and reload the list afterwards, while
 * switching and deleting share one path of question, change and snack bar. A coroutine here that
 * goes on using the screen after waiting for the form, a question or a change first checks that
 * the screen still exists.
 */
#include "screens/promotions/promotion_list_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/promotions/promotion_list_state.h"
#include "providers/promotions/promotion_provider.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tag_kit.h"
#include "widgets/tap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackKind;
using core::showSnack;

namespace {

const QString kOwner = QStringLiteral("PromotionListScreen");

// Indexes into m_pages, so their order must match the order of the addWidget calls in the
// constructor: the spinner is 0, the error page 1, the empty page 2 and the card list 3. A page
// added in between needs its value at the same place here.
enum Page { SpinnerPage, ErrorPage, EmptyPage, ListPage };

// A question of this list: "confirm" as its title, "cancel" beside the button read from `confirmKey`.
questionkit::Question promotionListQuestion(const QString &objectName, const QString &text, const QString &confirmKey)
{
    questionkit::Question question = questionkit::confirmQuestion(
        objectName, TranslationExtension::tr(QStringLiteral("confirm")), text, TranslationExtension::tr(confirmKey));
    question.cancelLabel = TranslationExtension::tr(QStringLiteral("cancel"));
    return question;
}

} // namespace

// The state is created with the screen as its parent, so the two share a lifetime and a coroutine
// that finds the screen alive may use m_state as well.
PromotionListScreen::PromotionListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(new PromotionListState(scope.get<PromotionProvider>(), this))
{
    setObjectName(QStringLiteral("PromotionListScreen"));
    auto *scaffold = PageScaffold::fill(this, TranslationExtension::tr(QStringLiteral("promotion_management")));
    QToolButton *refreshButton
        = scaffold->addAction(QStringLiteral("refresh"), TranslationExtension::tr(QStringLiteral("refresh")));
    refreshButton->setObjectName(QStringLiteral("promotionRefreshButton"));
    connect(refreshButton, &QToolButton::clicked, this, [this] { core::runDetached(loadPromotions(), kOwner); });

    auto *strip = new QFrame(scaffold->body());
    AppTheme::setVariant(strip, QStringLiteral("card"));
    auto *searchRow = new QHBoxLayout(strip);
    m_search = new QLineEdit(strip);
    m_search->setObjectName(QStringLiteral("promotionSearchField"));
    m_search->setPlaceholderText(TranslationExtension::tr(QStringLiteral("search_promotion")));
    m_search->addAction(detailkit::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton(strip);
    m_clear->setObjectName(QStringLiteral("promotionSearchClear"));
    m_clear->setIcon(detailkit::icon(QStringLiteral("clear")));
    m_clear->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    // The field starts empty and textChanged fires only on a change, so the button has to be
    // hidden by hand once.
    m_clear->hide();
    searchRow->addWidget(m_clear);
    scaffold->bodyLayout()->addWidget(strip);
    // Typing does not search, it only shows the clear button; a search for the typed text waits
    // for Enter. Emptying the field is the exception and searches at once with an empty string.
    // For example, typing "abc" and deleting it again runs one search, at the moment the last
    // letter goes.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        if (text.isEmpty())
            core::runDetached(searchPromotions(QString()), kOwner);
    });
    connect(m_search, &QLineEdit::returnPressed, this,
        [this] { core::runDetached(searchPromotions(m_search->text()), kOwner); });
    // Clearing the field is enough, because the textChanged handler above then hides this button
    // and runs the empty search.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_search->clear(); });

    m_total = detailkit::plain(QString(), QStringLiteral("muted"), scaffold->body());
    m_total->setObjectName(QStringLiteral("promotionTotalLine"));
    scaffold->bodyLayout()->addWidget(m_total);

    m_pages = new QStackedWidget(scaffold->body());
    m_pages->setObjectName(QStringLiteral("pages"));
    // The four pages are added in the order of the Page enum, since refresh() selects them by
    // index.
    m_pages->addWidget(new BusyIndicator(QColor::fromRgba(AppTheme::kPrimary), 40, m_pages));
    auto *errorPage = new QWidget(m_pages);
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->addStretch(1);
    errorColumn->addWidget(detailkit::bigIcon(QStringLiteral("error_outline"), AppTheme::kDanger, errorPage));
    m_error = detailkit::plain(QString(), QStringLiteral("error"), errorPage);
    m_error->setObjectName(QStringLiteral("promotionErrorText"));
    m_error->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_error);
    auto *retry = new QPushButton(detailkit::icon(QStringLiteral("refresh"), AppTheme::kOnPrimary),
        TranslationExtension::tr(QStringLiteral("try_again_button")), errorPage);
    retry->setObjectName(QStringLiteral("promotionRetryButton"));
    connect(retry, &QPushButton::clicked, this, [this] { core::runDetached(loadPromotions(), kOwner); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_pages->addWidget(errorPage);
    m_pages->addWidget(emptypage::make(QStringLiteral("local_offer"), QStringLiteral("ไม่พบโปรโมชั่น"), QString(),
        QStringLiteral("promotionEmpty"), m_pages)
                           .page);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    m_cards = new QVBoxLayout(list);
    scroll->setWidget(list);
    m_pages->addWidget(scroll);
    scaffold->bodyLayout()->addWidget(m_pages, 1);

    m_create = listpage::makeAddButton(this, QStringLiteral("add"),
        TranslationExtension::tr(QStringLiteral("create_promotion")), QStringLiteral("promotionCreateButton"));
    listpage::extendAddButton(m_create, TranslationExtension::tr(QStringLiteral("create_promotion")));
    FloatingButtonAnchor::attach(m_create, m_pages);
    // No promotion means the form opens to create one.
    connect(m_create, &QPushButton::clicked, this, [this] { core::runDetached(navigateToForm(std::nullopt), kOwner); });

    // Connected before the first load starts, so no change of the state is missed. The direct
    // refresh() call then draws the state as it stands, because nothing has been signalled yet.
    connect(m_state, &core::ChangeNotifier::changed, this, [this] { refresh(); });
    refresh();
    core::afterFrame(this, [this] { core::runDetached(loadPromotions(), kOwner); });
}

PromotionListScreen::~PromotionListScreen() = default;

// Draws the screen from the state's current values. It runs once from the constructor and then on
// each changed signal, so code that alters the list need not call it. The loading, failed and
// empty faces return early and leave the old cards in place on the hidden list page; they are
// replaced the next time there are rows.
void PromotionListScreen::refresh()
{
    // Handled before the face is looked at, so the total line follows its own optional value
    // whichever page is showing.
    const std::optional<QString> total = m_state->totalLine();
    m_total->setVisible(total.has_value());
    if (total)
        m_total->setText(*total);
    switch (m_state->face()) {
    case PromotionListState::Face::loading:
        m_pages->setCurrentIndex(SpinnerPage);
        return;
    case PromotionListState::Face::failed:
        // Relies on the state having an error text whenever its face is failed, as the optional is
        // read without a check.
        m_error->setText(*m_state->errorText());
        m_pages->setCurrentIndex(ErrorPage);
        return;
    case PromotionListState::Face::empty:
        m_pages->setCurrentIndex(EmptyPage);
        return;
    case PromotionListState::Face::rows:
        break;
    }
    listpage::clearLayout(m_cards);
    for (const Promotion &promotion : m_state->promotions())
        m_cards->addWidget(buildCard(promotion));
    // Takes up the spare height, so that a few cards stay at the top instead of spreading over the
    // page.
    m_cards->addStretch(1);
    m_pages->setCurrentIndex(ListPage);
}

// Builds one card from a promotion. The card has no parent at first and gets one when refresh()
// adds it to the list's layout, so a caller that does not place it in a layout must take care of
// deleting it.
QWidget *PromotionListScreen::buildCard(const Promotion &promotion)
{
    // Captures a copy of the promotion, because the reference passed in belongs to the state's
    // list and a later load may replace that list while the card still exists.
    auto *card = new TapRow([this, promotion] { core::runDetached(navigateToForm(promotion), kOwner); }, nullptr);
    card->setObjectName(QStringLiteral("promotionCard_%1").arg(promotion.id));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(detailkit::plain(promotion.promotionName, QStringLiteral("strong"), card));
    auto *tags = new QHBoxLayout;
    QLabel *status = tagkit::tag(
        promotion.statusDisplay(), PromotionListState::statusTone(promotion.status, promotion.isEnable), card);
    status->setObjectName(QStringLiteral("promotionStatusTag"));
    tags->addWidget(status);
    QLabel *type = tagkit::tag(PromotionListState::typeLabel(promotion.promotionType), QStringLiteral("primary"), card);
    type->setObjectName(QStringLiteral("promotionTypeTag"));
    tags->addWidget(type);
    tags->addStretch(1);
    texts->addLayout(tags);
    top->addLayout(texts, 1);

    auto *more = new QToolButton(card);
    more->setObjectName(QStringLiteral("promotionMenuButton"));
    // A card's menu is a bare icon, as on every other list; a raised button read as a blue block.
    more->setAutoRaise(true);
    AppTheme::setVariant(more, QStringLiteral("icon"));
    more->setIcon(detailkit::icon(QStringLiteral("more_vert")));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    auto *menu = new QMenu(more);
    QAction *edit
        = menu->addAction(detailkit::icon(QStringLiteral("edit")), TranslationExtension::tr(QStringLiteral("edit")));
    edit->setData(QStringLiteral("edit"));
    // The entry names the action, not the current state: an enabled promotion offers to switch
    // off, a disabled one to switch on.
    QAction *toggle = promotion.isEnable
        ? menu->addAction(
            detailkit::icon(QStringLiteral("toggle_off"), AppTheme::kWarning), QStringLiteral("ปิดการใช้งาน"))
        : menu->addAction(
            detailkit::icon(QStringLiteral("toggle_on"), AppTheme::kSuccess), QStringLiteral("เปิดการใช้งาน"));
    toggle->setData(QStringLiteral("toggle_status"));
    QAction *remove = menu->addAction(detailkit::icon(QStringLiteral("delete"), AppTheme::kDanger),
        TranslationExtension::tr(QStringLiteral("delete")));
    remove->setData(QStringLiteral("delete"));
    // Entries are told apart by their data string, not by their translated text. The last branch
    // deletes, so a new entry needs its own branch before it or choosing it would ask to delete
    // the promotion.
    connect(menu, &QMenu::triggered, this, [this, promotion](QAction *chosen) {
        const QString value = chosen->data().toString();
        if (value == u"edit")
            core::runDetached(navigateToForm(promotion), kOwner);
        else if (value == u"toggle_status")
            core::runDetached(togglePromotionStatus(promotion.id, promotion.promotionName, promotion.isEnable), kOwner);
        else
            core::runDetached(deletePromotion(promotion.id, promotion.promotionName), kOwner);
    });
    more->setMenu(menu);
    top->addWidget(more, 0, Qt::AlignTop);
    column->addLayout(top);
    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    AppTheme::setVariant(divider, QStringLiteral("divider"));
    column->addWidget(divider);
    column->addWidget(
        detailkit::plain(QStringLiteral("📅 ") + PromotionListState::dateRange(promotion), QString(), card));
    // The creator is optional, and the line is left out when the name is missing or empty.
    if (promotion.createdByUsername && !promotion.createdByUsername->isEmpty())
        column->addWidget(detailkit::plain(
            QStringLiteral("👤 สร้างโดย: ") + *promotion.createdByUsername, QStringLiteral("muted"), card));
    return card;
}

QCoro::Task<void> PromotionListScreen::loadPromotions()
{
    co_await m_state->load();
}

// Takes the text by value because the coroutine can outlive the call that started it; a reference
// to the temporary from m_search->text() would dangle after the first suspension.
QCoro::Task<void> PromotionListScreen::searchPromotions(QString text)
{
    co_await m_state->search(text);
}

// Opens the form and waits until it closes. The promotion travels as JSON in the route argument,
// and a null QVariant stands for creating a new one. The form's result is ignored and the list is
// reloaded either way, even when the user went back without saving.
QCoro::Task<void> PromotionListScreen::navigateToForm(std::optional<Promotion> promotion)
{
    const QPointer<PromotionListScreen> alive(this);
    core::Navigator *nav = core::Navigator::of(this);
    if (!nav)
        co_return;
    const QVariant argument = promotion ? QVariant(promotion->toJson()) : QVariant();
    co_await nav->pushNamedForResult(QStringLiteral("/promotion-form"), argument);
    // The screen may have been destroyed while the form was open, and the reload below would then
    // touch a dead object.
    if (!alive)
        co_return;
    co_await loadPromotions();
}

// `enabled` is the value before the switch, as the card showed it. With true, the question and the
// outcome message are both built for a promotion that was on, and toggleStatus() gets only the id.
QCoro::Task<void> PromotionListScreen::togglePromotionStatus(qint64 id, QString name, bool enabled)
{
    questionkit::Question question = promotionListQuestion(QStringLiteral("promotionToggleQuestion"),
        PromotionListState::toggleQuestion(name, enabled), QStringLiteral("confirm"));
    // Drops whatever variant the question came with for its confirm button; the delete question
    // keeps it.
    question.confirmVariant = QString();
    const std::function<QCoro::Task<bool>()> change = [this, id] { return m_state->toggleStatus(id); };
    const std::function<QString(bool)> outcome
        = [this, enabled](bool ok) { return m_state->toggleOutcome(ok, enabled); };
    co_await confirmThenChange(std::move(question), change, outcome);
}

QCoro::Task<void> PromotionListScreen::deletePromotion(qint64 id, QString name)
{
    questionkit::Question question = promotionListQuestion(
        QStringLiteral("promotionDeleteQuestion"), PromotionListState::deleteQuestion(name), QStringLiteral("delete"));
    const std::function<QCoro::Task<bool>()> change = [this, id] { return m_state->remove(id); };
    const std::function<QString(bool)> outcome = [this](bool ok) { return m_state->deleteOutcome(ok); };
    co_await confirmThenChange(std::move(question), change, outcome);
}

// Asks, runs `change` only after a yes, then shows the text that `outcome` makes from the result.
// The callables let switching and deleting share the same order and checks. There is no reload
// here, so the cards change only if the state signals it.
QCoro::Task<void> PromotionListScreen::confirmThenChange(
    questionkit::Question question, std::function<QCoro::Task<bool>()> change, std::function<QString(bool)> outcome)
{
    const QPointer<PromotionListScreen> alive(this);
    const bool yes = co_await questionkit::ask(this, std::move(question));
    // Both callables reach m_state through the screen, so neither may run once it is gone, even if
    // the answer was yes.
    if (!yes || !alive)
        co_return;
    const bool ok = co_await change();
    // Checked again because the change is a second wait. If the screen closed meanwhile, the
    // change has still been run but no message is shown.
    if (!alive)
        co_return;
    showSnack(this, outcome(ok), ok ? Kind::Success : Kind::Error);
}
