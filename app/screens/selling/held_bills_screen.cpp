/*
 * Shows the cart's held bills as a column of cards, or a placeholder when there are none, and lets
 * the cashier resume or delete one. Data runs one way: the cart's changed signal calls rebuild,
 * which makes fresh cards from heldBills. Control runs back through callbacks that carry a hold
 * number: a button starts resumeBill or deleteBill as a detached coroutine, which asks through
 * _confirm and then hands the work to HeldBillsState. Neither action touches the cards; the list
 * follows from the cart's signal. The page can close during a wait, so both check a QPointer to it
 * before using it again.
 */
#include "screens/selling/held_bills_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/counter_tool_rules.h"
#include "providers/selling/held_bills_state.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/shift_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Kind = core::SnackBarHost::Kind;

} // namespace

// ---- One card ----

HeldBillCard::HeldBillCard(
    const HeldBill &bill, std::function<void()> onResume, std::function<void()> onDelete, QWidget *parent)
    : QFrame(parent)
    , m_holdNumber(bill.holdNumber)
{
    // The card is a snapshot: its labels are filled here from the bill and not updated later. The
    // bill reference is read during construction only, and what stays behind is the hold number
    // and the two callbacks, so the card does not depend on the cart's list staying put.
    setObjectName(QStringLiteral("heldBillCard"));
    AppTheme::setVariant(this, QStringLiteral("card"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(AppTheme::kGap);

    auto *first = new QHBoxLayout;
    // The number is joined straight onto the translated text, so any space or colon between them
    // has to come from the translation.
    auto *number = shiftui::label(
        TranslationExtension::tr(QStringLiteral("hold_number")) + QString::number(bill.holdNumber), QString(), this);
    number->setObjectName(QStringLiteral("holdNumber"));
    AppTheme::setVariant(number, QStringLiteral("accentStrong"));
    first->addWidget(number, 1);
    // The time is worked out against the clock once, when the card is built; its text moves on
    // when a rebuild makes a new card.
    auto *time = shiftui::label(bill.formattedTime(core::Clock::now()), QStringLiteral("muted"), this);
    time->setObjectName(QStringLiteral("heldTime"));
    time->setWordWrap(false);
    first->addWidget(time);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    auto *chip = shiftui::label(numfmt::formatGroupedUpTo(bill.itemsCount(), 3) + u' '
            + TranslationExtension::tr(QStringLiteral("items_count")),
        QString(), this);
    chip->setObjectName(QStringLiteral("itemsChip"));
    chip->setWordWrap(false);
    AppTheme::setVariant(chip, QStringLiteral("chip"), QStringLiteral("neutral"));
    second->addWidget(chip);
    second->addStretch(1);
    auto *total = shiftui::label(numfmt::formatBaht(bill.total), QString(), this);
    total->setObjectName(QStringLiteral("heldTotal"));
    total->setWordWrap(false);
    AppTheme::setVariant(total, QStringLiteral("success"));
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    second->addWidget(total);
    column->addLayout(second);

    // A bill without items gets no heading and no lines, so the buttons follow the totals row
    // directly.
    if (!bill.items.isEmpty()) {
        column->addWidget(shiftui::label(QStringLiteral("Items:"), QStringLiteral("caption"), this));
        for (const QString &line : counterrules::heldBillPreviewLines(bill))
            column->addWidget(shiftui::label(line, QString(), this));
        const QString more = counterrules::heldBillMoreLine(bill);
        // An empty text means there is nothing further to tell. No label is made then and m_more
        // stays null, so code that uses it has to check first.
        if (!more.isEmpty()) {
            m_more = shiftui::label(more, QStringLiteral("mutedItalic"), this);
            m_more->setObjectName(QStringLiteral("moreItems"));
            column->addWidget(m_more);
        }
    }

    auto *buttons = new QHBoxLayout;
    m_resume = new QPushButton(TranslationExtension::tr(QStringLiteral("resume_bill")), this);
    m_resume->setObjectName(QStringLiteral("resumeBillButton"));
    m_resume->setIcon(
        CustomIcons::materialIcon(QStringLiteral("play_arrow"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    AppTheme::setVariant(m_resume, QStringLiteral("success"));
    // The callback is moved into the connection and lives as long as the card does. It is called
    // without a check, so the creator must pass a callable function; an empty std::function would
    // throw on the click.
    connect(m_resume, &QPushButton::clicked, this, [onResume = std::move(onResume)] { onResume(); });
    buttons->addWidget(m_resume, 3);
    m_delete = new QPushButton(TranslationExtension::tr(QStringLiteral("delete")), this);
    m_delete->setObjectName(QStringLiteral("deleteBillButton"));
    m_delete->setIcon(
        CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    AppTheme::setVariant(m_delete, QStringLiteral("danger"));
    connect(m_delete, &QPushButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
    // The stretch factors 3 and 1 share out the row's width: with 400 pixels to divide, resuming
    // gets about 300 and deleting about 100.
    buttons->addWidget(m_delete, 1);
    column->addLayout(buttons);
}

// Collects from the label children, found in the order they were added to the card, which is why
// the constructor makes them from top to bottom. Button captions are not labels and are left out,
// as are labels with empty text.
QStringList HeldBillCard::texts() const
{
    QStringList texts;
    for (const QLabel *label : findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// ---- The page ----

HeldBillsScreen::HeldBillsScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new HeldBillsState(scope.get<CartProvider>(), this))
{
    // Both faces of the page, the placeholder and the list, are built once here and stay for the
    // page's life. Only the cards come and go, so rebuild just switches between the two faces and
    // fills the list.
    setObjectName(QStringLiteral("heldBillsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(QStringLiteral("📋 ") + TranslationExtension::tr(QStringLiteral("held_bills")),
        PageScaffold::Options { true, false });
    outer->addWidget(scaffold);
    QVBoxLayout *body = scaffold->bodyLayout();
    body->setContentsMargins(0, 0, 0, 0);

    m_empty = new QWidget(scaffold->body());
    m_empty->setObjectName(QStringLiteral("heldBillsEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto *icon = new QLabel(m_empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("receipt_long"), 80, QColor(AppTheme::kTextHint)));
    emptyColumn->addWidget(icon);
    auto *none = shiftui::label(
        TranslationExtension::tr(QStringLiteral("no_held_bills")), QStringLiteral("headline"), m_empty);
    none->setAlignment(Qt::AlignCenter);
    AppTheme::setTextColor(none, QColor(AppTheme::kTextHint));
    emptyColumn->addWidget(none);
    auto *subtitle = shiftui::label(
        TranslationExtension::tr(QStringLiteral("hold_bills_subtitle")), QStringLiteral("muted"), m_empty);
    subtitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(subtitle);
    emptyColumn->addStretch(1);
    body->addWidget(m_empty, 1);

    m_listArea = new QWidget(scaffold->body());
    auto *listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_count = shiftui::label(QString(), QString(), m_listArea);
    m_count->setObjectName(QStringLiteral("heldBillsCount"));
    AppTheme::setVariant(m_count, QStringLiteral("panel"), QStringLiteral("neutral"));
    listColumn->addWidget(m_count);
    const PageScaffold::Column scrolling = PageScaffold::scrollingColumn(m_listArea);
    m_list = scrolling.layout;
    m_list->setSpacing(AppTheme::kGapMedium);
    m_list->setContentsMargins(
        AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin, AppTheme::kPageMargin);
    // This stretch must stay the last item of the list, because rebuild inserts at count() - 1. It
    // also keeps a few cards at the top. Without it the first card would go in at -1, which
    // appends, and the second at 0, above the first, so the order would be lost.
    m_list->addStretch(1);
    listColumn->addWidget(scrolling.scroll, 1);
    body->addWidget(m_listArea, 1);

    // The signal tells of later changes only, so the first filling needs the direct call below.
    // That call comes last because rebuild uses the placeholder, the list area, the count label
    // and the list layout made above.
    connect(&m_state->cart(), &core::ChangeNotifier::changed, this, &HeldBillsScreen::rebuild);
    rebuild();
}

// Asks isHidden and not isVisible: a child of a page that is not on screen yet is not visible, but
// it is hidden only when it was told to be. The answer therefore holds before the page is shown.
bool HeldBillsScreen::showsEmptyState() const
{
    return !m_empty->isHidden();
}

// Throws the old cards away and makes new ones from the cart's present list, with no attempt to
// match old and new. It can run while a confirmation is open, so nothing that waits may keep a
// pointer to a card.
void HeldBillsScreen::rebuild()
{
    // Deleting a card at once also takes it out of the list layout, which leaves the stretch alone
    // in it. The pointers in m_cards dangle from here until the clear below.
    for (HeldBillCard *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    const QList<HeldBill> &bills = m_state->cart().heldBills();
    m_empty->setVisible(bills.isEmpty());
    m_listArea->setVisible(!bills.isEmpty());
    m_count->setText(TranslationExtension::tr(QStringLiteral("total_held_bills")) + QStringLiteral(": ")
        + QString::number(bills.size()));
    for (const HeldBill &bill : bills) {
        // The callbacks keep a copy of the number and not the bill: the reference points into the
        // cart's list, which may have changed by the time a button is pressed.
        const qint64 number = bill.holdNumber;
        auto *card = new HeldBillCard(
            bill, [this, number] { core::runDetached(resumeBill(number), QStringLiteral("HeldBillsScreen")); },
            [this, number] { core::runDetached(deleteBill(number), QStringLiteral("HeldBillsScreen")); },
            m_list->parentWidget());
        // Puts the card just above the stretch. With the stretch alone count() is 1 and the first
        // card goes to 0; then count() is 2 and the second goes to 1, so the cards keep the order
        // of heldBills.
        m_list->insertWidget(m_list->count() - 1, card);
        m_cards.append(card);
    }
}

// Asks one yes or no question and gives true only for a confirmed answer. The strings are taken by
// value because a coroutine keeps its own copies of value parameters across a wait, while
// references to the caller's temporaries could dangle.
QCoro::Task<bool> HeldBillsScreen::_confirm(
    QString objectName, QString title, QString text, QString yes, QString variant)
{
    questionkit::Question question;
    question.objectName = std::move(objectName);
    question.icon = QStringLiteral("help");
    question.iconColor = QColor(AppTheme::kPrimary);
    question.title = std::move(title);
    question.text = std::move(text);
    question.cancelLabel = TranslationExtension::tr(QStringLiteral("cancel"));
    question.confirmLabel = std::move(yes);
    question.confirmVariant = std::move(variant);
    auto *dialog = new QuestionDialog(question, this);
    const std::optional<bool> answer = co_await core::askDialog(dialog);
    // A dialog that ends without an answer counts as no. Only the local answer is read after the
    // wait, so this line does not need the page to be alive.
    co_return answer.value_or(false);
}

// Asks, has the state resume the bill, and leaves the page when that worked. It works by hold
// number, since the card that was pressed may be rebuilt away while the question is open.
QCoro::Task<void> HeldBillsScreen::resumeBill(qint64 holdNumber)
{
    const QPointer<HeldBillsScreen> self(this);
    const bool yes = co_await _confirm(QStringLiteral("resumeBillDialog"),
        TranslationExtension::tr(QStringLiteral("resume_bill_title")),
        counterrules::withHoldNumber(TranslationExtension::tr(QStringLiteral("resume_bill_confirm")), holdNumber),
        TranslationExtension::tr(QStringLiteral("resume_bill")), QStringLiteral("success"));
    // The page is tested before the answer is acted on, because m_state is its member and may not
    // be read once it has gone.
    if (!self || !yes)
        co_return;
    const Outcome outcome = co_await m_state->resume(holdNumber);
    if (!self)
        co_return;
    // The host is looked up before the page is popped, as the page may not outlive the pop. The
    // message of success is then shown through this local pointer without touching the page.
    const QPointer<core::SnackBarHost> bar(core::SnackBarHost::of(this));
    // On failure the page stays open with its list, so the cashier can read the reason and choose
    // again.
    if (!outcome.ok) {
        if (bar)
            bar->show(outcome.message, Kind::Error, 3000);
        co_return;
    }
    if (core::Navigator *navigator = core::Navigator::of(this))
        navigator->pop();
    if (bar)
        bar->show(outcome.message, Kind::Success, 2000);
}

// Follows the same course as resumeBill, with a wait for the answer and another for the removal,
// but stays on the page afterwards so that further bills can be dealt with.
QCoro::Task<void> HeldBillsScreen::deleteBill(qint64 holdNumber)
{
    const QPointer<HeldBillsScreen> self(this);
    const bool yes = co_await _confirm(QStringLiteral("deleteBillDialog"),
        TranslationExtension::tr(QStringLiteral("delete_bill_title")),
        counterrules::withHoldNumber(TranslationExtension::tr(QStringLiteral("delete_bill_confirm")), holdNumber),
        TranslationExtension::tr(QStringLiteral("delete")), QStringLiteral("danger"));
    if (!self || !yes)
        co_return;
    const Outcome outcome = co_await m_state->remove(holdNumber);
    if (!self)
        co_return;
    // A finished deletion is shown in the warning style for 2 seconds, a failed one as an error
    // for 3. The page is still in place here, so the message can be shown through it.
    if (outcome.ok)
        core::showSnack(this, outcome.message, Kind::Warning, 2000);
    else
        core::showSnack(this, outcome.message, Kind::Error, 3000);
}
