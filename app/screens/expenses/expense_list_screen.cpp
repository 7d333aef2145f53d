/*
 * Shows the expenses as a column of cards under a total, a count and chips for the active filters.
 * User actions run as detached coroutines that call ExpenseListState; its changed signal leads to
 * refresh(), which picks the visible face, updates the texts and chips and rebuilds the cards only
 * if the list differs from the one last drawn. The form and the detail page are opened from here,
 * and when one closes with a value the list is loaded again. The filter dialog works on its own
 * copy of the period and reaches the state only when it is accepted.
 */
#include "screens/expenses/expense_list_screen.h"

#include "core/clock.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/expenses/expense_provider.h"
#include "providers/shared/kept_write_text.h"
#include "screens/expenses/expense_detail_screen.h"
#include "screens/expenses/expense_form_screen.h"
#include "screens/expenses/expense_look.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"
#include "widgets/dialogs/date_range_picker_dialog.h"
#include "widgets/empty_page.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/kept_write_banner.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/tap_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ExpenseListScreen");

// The label shows the pixmap at the size it was drawn, so a larger icon has to be asked for
// through px, as the summary panel does with 32.
QLabel *iconOf(const QString &name, QRgb color, QWidget *parent, int px = AppTheme::kIconSize)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(CustomIcons::materialIcon(name, px, QColor(color)));
    return icon;
}

// A chip that removes a filter gets a cross. Such a button is laid out right to left, because a
// push button puts its icon before the text and the cross belongs after it.
QPushButton *chipButton(const QString &text, const QString &name, bool closes, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(name);
    AppTheme::setVariant(chip, QStringLiteral("secondary"));
    if (closes)
        chip->setIcon(
            CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    chip->setLayoutDirection(closes ? Qt::RightToLeft : Qt::LeftToRight);
    return chip;
}

using HeldRange = std::shared_ptr<std::optional<ExpenseListState::Range>>;

// The filter dialog's period picker: a picked range becomes the dialog's working range.
QCoro::Task<void> pickFilterRange(QPointer<QPushButton> box, HeldRange held, std::function<void()> show)
{
    const QDate today = core::Clock::today();
    // Without a range so far the picker opens on today as both first and last day; otherwise it
    // opens on the range already held.
    const DateRange initial = *held ? DateRange { (*held)->start, (*held)->end } : DateRange { today, today };
    const std::optional<DateRange> picked
        = co_await DateRangePickerDialog::pick(box, initial, QDate(2020, 1, 1), today);
    // box turns null if the filter dialog is destroyed while the picker is open. The show callback
    // uses that dialog's widgets through plain pointers, so it must not run then. Without a picked
    // range the held one stays.
    if (!box || !picked)
        co_return;
    *held = ExpenseListState::Range { picked->first, picked->second };
    show();
}

} // namespace

// Builds the page, connects the state, draws once and starts the first load. The scope is kept
// because the form and detail pages are built from it later.
ExpenseListScreen::ExpenseListScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<ExpenseProvider>())
{
    setObjectName(QStringLiteral("ExpenseListScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายจ่าย"));
    listpage::addMenus(scaffold, this);
    m_filterButton = scaffold->addAction(QStringLiteral("filter_list"), QStringLiteral("กรองข้อมูล"));
    m_filterButton->setObjectName(QStringLiteral("expenseFilterButton"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { run(showFilterDialog()); });
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("expenseRefreshButton"));
    connect(reload, &QToolButton::clicked, this, [this] { run(m_state.load()); });

    QWidget *body = scaffold->body();
    // Added to the body rather than to content, so switching between list, empty, loading and
    // error faces does not hide it. refresh() supplies its text and whether a resend is running.
    m_kept = new KeptWriteBanner(QStringLiteral("expense"), body);
    connect(m_kept, &KeptWriteBanner::resendRequested, this, [this] { run(resendKept()); });
    scaffold->bodyLayout()->addWidget(m_kept);
    auto *content = new QWidget(body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGap);

    auto *summary = new QFrame(content);
    summary->setObjectName(QStringLiteral("expenseSummary"));
    AppTheme::setVariant(summary, QStringLiteral("panel"), QStringLiteral("danger"));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->addWidget(iconOf(QStringLiteral("account_balance_wallet"), AppTheme::kOnPrimary, summary, 32));
    auto *sumColumn = new QVBoxLayout;
    sumColumn->addWidget(detailkit::plain(QStringLiteral("รายจ่ายทั้งหมด"), QString(), summary));
    // Sum and count start blank; refresh() fills them from texts the state has already formatted.
    m_sum = detailkit::plain(QString(), QStringLiteral("headline"), summary);
    m_sum->setObjectName(QStringLiteral("expenseSum"));
    sumColumn->addWidget(m_sum);
    summaryRow->addLayout(sumColumn, 1);
    auto *countColumn = new QVBoxLayout;
    countColumn->addWidget(detailkit::plain(QStringLiteral("รายการ"), QString(), summary), 0, Qt::AlignRight);
    m_count = detailkit::plain(QString(), QStringLiteral("headline"), summary);
    m_count->setObjectName(QStringLiteral("expenseCount"));
    countColumn->addWidget(m_count, 0, Qt::AlignRight);
    summaryRow->addLayout(countColumn);
    column->addWidget(summary);

    // A widget of its own around the chip row, so that the whole row can be hidden and takes no
    // height when no filter is set.
    m_chips = new QWidget(content);
    m_chips->setObjectName(QStringLiteral("expenseChips"));
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);

    const listpage::RowsArea rows = listpage::makeCardColumn(content);
    rows.scroll->setObjectName(QStringLiteral("expenseScroll"));
    // The cards go into this layout; rebuildCards() fills it and cards() reads it.
    m_cardColumn = rows.layout;
    column->addWidget(rows.scroll, 1);

    const emptypage::Parts emptyFace = emptypage::make(QStringLiteral("receipt_long"), QStringLiteral("ยังไม่มีรายจ่าย"),
        QString(), QStringLiteral("expenseListEmpty"), body);
    QWidget *empty = emptyFace.page;
    auto *emptyAdd = new QPushButton(QStringLiteral("เพิ่มรายจ่าย"), empty);
    emptyAdd->setObjectName(QStringLiteral("expenseEmptyAdd"));
    emptyAdd->setIcon(
        CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    // An empty list offers the same new-expense form as the floating button.
    connect(emptyAdd, &QPushButton::clicked, this, [this] { run(openForm(std::nullopt)); });
    emptypage::offer(emptyFace, emptyAdd);

    // Switches between the content, the empty page and the loading and error faces. It has to
    // exist before the floating button is attached to its stack and before refresh() uses it; its
    // callback for trying again starts another load.
    m_faces = std::make_unique<listpage::StateFaces>(listpage::addStateFaces(scaffold, content,
        listpage::StateTexts { QStringLiteral("expenseList"), {}, QStringLiteral("ลองอีกครั้ง"), {}, {} }, empty, this,
        [this] { run(m_state.load()); }));

    m_addButton = expenselook::floatingButton(
        QStringLiteral("เพิ่มรายจ่าย"), QStringLiteral("add"), QStringLiteral("expenseAddButton"), this);
    // Makes room for the text, the icon and four large gaps. If the text were 80 wide, the gap 16
    // and the icon 24, the minimum would be 80 + 64 + 24 = 168.
    m_addButton->setMinimumWidth(m_addButton->fontMetrics().horizontalAdvance(m_addButton->text())
        + 4 * AppTheme::kGapLarge + AppTheme::kIconSize);
    connect(m_addButton, &QPushButton::clicked, this, [this] { run(openForm(std::nullopt)); });
    FloatingButtonAnchor::attach(m_addButton, m_faces->stack);

    // Connected before the load starts, so that no change it signals is missed; the refresh() in
    // between draws the state as it stands beforehand.
    connect(&m_state, &ExpenseListState::changed, this, &ExpenseListScreen::refresh);
    refresh();
    run(m_state.load());
}

ExpenseListScreen::~ExpenseListScreen() = default;

// Lets a slot start a coroutine and return at once instead of waiting for its end.
void ExpenseListScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

// Read from the layout at the time of the call. rebuildCards() clears that layout, so the pointers
// should not be kept past the next change of the list.
QList<QFrame *> ExpenseListScreen::cards() const
{
    return listpage::framesIn(m_cardColumn);
}

// Sends the kept write again and reports how it went. An outcome without a message is passed over
// in silence.
QCoro::Task<void> ExpenseListScreen::resendKept()
{
    const QPointer<ExpenseListScreen> alive(this);
    const Outcome outcome = co_await m_state.resendKept();
    if (!alive || outcome.message.isEmpty())
        co_return;
    // Success is decided by ok; otherwise the message text tells a write still awaiting its
    // answer, shown as a warning, from a real failure, shown as an error.
    core::showSnack(this, outcome.message,
        outcome.ok                                   ? core::SnackKind::Success
            : keptwrite::isAwaiting(outcome.message) ? core::SnackKind::Warning
                                                     : core::SnackKind::Error);
}

// Called once by the constructor and then for each change of the state, including changes that
// leave the list itself untouched.
void ExpenseListScreen::refresh()
{
    using Face = ExpenseListState::Face;
    const Face face = m_state.face();
    const ExpenseProvider &expenses = m_state.expenses();
    // The provider's error is passed on only for the failed face, so an error it may still hold
    // does not show up on another one.
    m_faces->show(face == Face::loading, face == Face::failed ? expenses.error() : std::nullopt, face == Face::empty);
    m_kept->show(m_state.keptText(), m_state.isResending());
    m_sum->setText(m_state.sumText());
    m_count->setText(m_state.countText());
    rebuildChips();
    // Cards are rebuilt only when the expenses differ from those last drawn, so a change of the
    // banner or the totals alone leaves the card widgets in place.
    if (m_shown != expenses.expenses())
        rebuildCards();
}

// Draws the row anew each time. A category alone gives its chip and the clear button, category and
// period together give three buttons, and no filter leaves the row empty and hidden.
void ExpenseListScreen::rebuildChips()
{
    // Cleared before the early return, so chips of filters that were just removed do not linger in
    // the hidden row.
    listpage::clearLayout(m_chipRow);
    m_chips->setVisible(m_state.hasChips());
    if (!m_state.hasChips())
        return;
    if (m_state.chosenCategory()) {
        QPushButton *chip
            = chipButton(m_state.categoryChipText(), QStringLiteral("expenseCategoryChip"), true, m_chips);
        connect(chip, &QPushButton::clicked, this, [this] { run(m_state.removeCategory()); });
        m_chipRow->addWidget(chip);
    }
    if (m_state.chosenRange()) {
        QPushButton *chip = chipButton(m_state.rangeChipText(), QStringLiteral("expenseRangeChip"), true, m_chips);
        connect(chip, &QPushButton::clicked, this, [this] { run(m_state.removeRange()); });
        m_chipRow->addWidget(chip);
    }
    // Takes off both filters at once; it has no cross, as it does not stand for a single filter.
    QPushButton *clear = chipButton(QStringLiteral("ล้างทั้งหมด"), QStringLiteral("expenseClearChips"), false, m_chips);
    connect(clear, &QPushButton::clicked, this, [this] { run(m_state.clearFilters()); });
    m_chipRow->addWidget(clear);
    // Takes up the rest of the width, so the chips keep together at the start of the row.
    m_chipRow->addStretch(1);
}

// Draws one card per expense in the order the provider holds them.
void ExpenseListScreen::rebuildCards()
{
    // Remembered first: the loop runs over this list, and the next refresh() compares against it.
    m_shown = m_state.expenses().expenses();
    listpage::clearLayout(m_cardColumn);
    for (const Expense &expense : m_shown)
        m_cardColumn->addWidget(makeCard(expense));
    // Pushes the cards to the top when there are too few to fill the height.
    m_cardColumn->addStretch(1);
}

// Makes a card that is not yet in any layout; the caller must add it to one, which also gives it a
// parent.
QFrame *ExpenseListScreen::makeCard(const Expense &expense)
{
    // Copied out because expense refers to an element of m_shown, which is replaced at the next
    // rebuild, while the tap handler runs later.
    const qint64 id = expense.id;
    auto *card = new TapFrame([this, id] { run(openDetail(id)); }, nullptr);
    card->setObjectName(QStringLiteral("expenseCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(AppTheme::kCardPadding, AppTheme::kGapMedium, AppTheme::kCardPadding, AppTheme::kGap);

    auto *top = new QHBoxLayout;
    top->addWidget(expenselook::categoryTag(expense.category, expense.categoryDisplayName(), card));
    top->addStretch(1);
    QLabel *number = detailkit::plain(expense.expenseNumber, QStringLiteral("muted"), card);
    number->setObjectName(QStringLiteral("expenseCardNumber"));
    top->addWidget(number);
    rows->addLayout(top);

    QLabel *description = detailkit::plain(expense.description, QStringLiteral("strong"), card);
    description->setObjectName(QStringLiteral("expenseCardDescription"));
    rows->addWidget(description);

    auto *amountRow = new QHBoxLayout;
    QLabel *amount = detailkit::plain(numfmt::formatBaht(expense.amount), QStringLiteral("errorHeadline"), card);
    amount->setObjectName(QStringLiteral("expenseCardAmount"));
    amountRow->addWidget(amount, 1);
    amountRow->addWidget(iconOf(QStringLiteral("calendar_today"), AppTheme::kTextSecondary, card));
    QLabel *date = detailkit::plain(datetime::formatDate(expense.expenseDay()), QStringLiteral("muted"), card);
    date->setObjectName(QStringLiteral("expenseCardDate"));
    amountRow->addWidget(date);
    rows->addLayout(amountRow);

    auto *payRow = new QHBoxLayout;
    payRow->addWidget(iconOf(QStringLiteral("payment"), AppTheme::kTextSecondary, card));
    // An expense without a payment method name shows a dash, so the row keeps its shape.
    QLabel *method
        = detailkit::plain(expense.paymentMethodName.value_or(QStringLiteral("-")), QStringLiteral("muted"), card);
    method->setObjectName(QStringLiteral("expenseCardMethod"));
    payRow->addWidget(method, 1);
    // The receipt icon and badge are made only for an expense that has a receipt image.
    if (expense.receiptImage) {
        auto *badge = new expenselook::TintedLabel(QStringLiteral("มีใบเสร็จ"), AppTheme::kPrimary, 26, card);
        badge->setObjectName(QStringLiteral("expenseCardReceipt"));
        payRow->addWidget(iconOf(QStringLiteral("receipt"), AppTheme::kPrimary, card));
        payRow->addWidget(badge);
    }
    rows->addLayout(payRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *edit = new QPushButton(QStringLiteral("แก้ไข"), card);
    edit->setObjectName(QStringLiteral("expenseCardEdit"));
    AppTheme::setVariant(edit, QStringLiteral("text"));
    edit->setIcon(CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    // The handler holds its own copy of the expense, so the form opens with the values seen on
    // this card without loading them again.
    connect(edit, &QPushButton::clicked, this, [this, expense] { run(openForm(expense)); });
    buttons->addWidget(edit);
    auto *remove = new QPushButton(QStringLiteral("ลบ"), card);
    remove->setObjectName(QStringLiteral("expenseCardDelete"));
    AppTheme::setVariant(remove, QStringLiteral("danger-outlined"));
    remove->setIcon(
        CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
    connect(remove, &QPushButton::clicked, this, [this, expense] { run(deleteExpense(expense)); });
    buttons->addWidget(remove);
    rows->addLayout(buttons);
    return card;
}

// Lets the user choose a category and a period. Changes stay within the dialog until it is
// accepted, so cancelling leaves the filters and the list as they were.
QCoro::Task<void> ExpenseListScreen::showFilterDialog()
{
    const QPointer<ExpenseListScreen> alive(this);
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("expenseFilterDialog"));
    dialog->setModal(true);
    dialog->setWindowTitle(QStringLiteral("กรองข้อมูล"));
    dialog->setMinimumWidth(420);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(detailkit::plain(QStringLiteral("กรองข้อมูล"), QStringLiteral("title"), dialog));
    layout->addWidget(detailkit::plain(QStringLiteral("หมวดหมู่รายจ่าย"), QStringLiteral("fieldLabel"), dialog));
    auto *category = new QComboBox(dialog);
    category->setObjectName(QStringLiteral("expenseFilterCategory"));
    // The "all" entry carries no data; read below recognizes it by the invalid QVariant.
    category->addItem(QStringLiteral("ทั้งหมด"));
    for (const QString &key : ExpenseCategory::keys())
        category->addItem(ExpenseCategory::getName(key), key);
    // findData() gives -1 for a key that is not listed, and std::max turns that into row 0, the
    // "all" entry. A key found at row 3 selects row 3.
    category->setCurrentIndex(
        m_state.chosenCategory() ? std::max(0, category->findData(*m_state.chosenCategory())) : 0);
    layout->addWidget(category);

    layout->addWidget(detailkit::plain(QStringLiteral("ช่วงเวลา"), QStringLiteral("fieldLabel"), dialog));
    // A working copy of the chosen period, shared by the label, the clear button, the picker and
    // the final reading, so that all of them see the latest value.
    auto range = std::make_shared<std::optional<ExpenseListState::Range>>(m_state.chosenRange());
    auto *rangeRow = new QHBoxLayout;
    auto *rangeBox = new QPushButton(dialog);
    rangeBox->setObjectName(QStringLiteral("expenseFilterRange"));
    AppTheme::setVariant(rangeBox, QStringLiteral("secondary"));
    rangeBox->setIcon(
        CustomIcons::materialIcon(QStringLiteral("date_range"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    auto *clearRange = new QToolButton(dialog);
    clearRange->setObjectName(QStringLiteral("expenseFilterRangeClear"));
    clearRange->setToolTip(QStringLiteral("ล้างช่วงเวลา"));
    AppTheme::setVariant(clearRange, QStringLiteral("icon"));
    clearRange->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    clearRange->setIcon(
        CustomIcons::materialIcon(QStringLiteral("close"), AppTheme::kIconSize, QColor(AppTheme::kTextMedium)));
    // Brings the box and its clear button in line with the working range; it has to be called
    // after every change of it. Without a range the box shows a prompt and the clear button is
    // hidden.
    const auto showRange = [rangeBox, clearRange, range] {
        rangeBox->setText(*range ? ExpenseListState::rangeText(**range) : QStringLiteral("เลือกช่วงเวลา"));
        clearRange->setVisible(range->has_value());
    };
    showRange();
    // The dialog is the context object here, so the connection ends with it.
    connect(clearRange, &QToolButton::clicked, dialog, [range, showRange] {
        range->reset();
        showRange();
    });
    // pickFilterRange() takes its arguments by value, so the running coroutine holds its own
    // copies after this handler has returned. The shared pointer among them keeps the range alive
    // for as long as the picker is open.
    connect(rangeBox, &QPushButton::clicked, dialog,
        [rangeBox, range, showRange] { core::runDetached(pickFilterRange(rangeBox, range, showRange), kOwner); });
    rangeRow->addWidget(rangeBox, 1);
    rangeRow->addWidget(clearRange);
    layout->addLayout(rangeRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("ยกเลิก"), dialog);
    cancel->setObjectName(QStringLiteral("expenseFilterCancel"));
    AppTheme::setVariant(cancel, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *search = new QPushButton(QStringLiteral("ค้นหา"), dialog);
    search->setObjectName(QStringLiteral("expenseFilterSearch"));
    connect(search, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(search);
    layout->addLayout(buttons);

    using Choice = std::pair<std::optional<QString>, std::optional<ExpenseListState::Range>>;
    // Reads the combo box and the working range into one answer. "All" without a period becomes a
    // pair of two empty values, which is still an answer and differs from no answer at all.
    const std::function<std::optional<Choice>()> read = [category, range]() -> std::optional<Choice> {
        const QVariant key = category->currentData();
        return Choice { key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt, *range };
    };
    const std::optional<Choice> chosen = co_await core::askDialog<Choice>(dialog, read);
    // No answer leaves the filters alone, whereas an answer with both parts empty goes on to
    // applyFilters() and removes them.
    if (!alive || !chosen)
        co_return;
    co_await m_state.applyFilters(chosen->first, chosen->second);
}

// Opens the form blank for std::nullopt, or filled for a given expense. The form closes with true
// after a save, and only a closing value leads to a reload; without one the list stays as loaded.
QCoro::Task<void> ExpenseListScreen::openForm(std::optional<Expense> expense)
{
    const std::optional<QVariant> closed
        = co_await core::openPage(this, new ExpenseFormScreen(m_scope, std::move(expense)),
            core::RouteSettings { QStringLiteral("/expense-form"), {} });
    if (closed)
        co_await m_state.load();
}

// Hands over only the id, both to the page and as the route's argument. As with the form, a
// closing value means the list has to be loaded again.
QCoro::Task<void> ExpenseListScreen::openDetail(qint64 id)
{
    const std::optional<QVariant> closed = co_await core::openPage(
        this, new ExpenseDetailScreen(m_scope, id), core::RouteSettings { QStringLiteral("/expense-detail"), id });
    if (closed)
        co_await m_state.load();
}

// The expense is taken by value because the coroutine needs it after waiting for the confirmation,
// when the card and the handler that held it may be gone.
QCoro::Task<void> ExpenseListScreen::deleteExpense(Expense expense)
{
    const QPointer<ExpenseListScreen> alive(this);
    const bool confirmed = co_await expenselook::askDelete(this, expense);
    // Stops here if the user declined or the screen closed during the question, so nothing is
    // deleted without a clear yes.
    if (!alive || !confirmed)
        co_return;
    // No load() follows here, unlike after the form or the detail page; the cards follow whatever
    // list the state reports through changed.
    const Outcome outcome = co_await m_state.deleteExpense(expense.id);
    // The deletion may finish after the screen has closed, and then there is no place left to show
    // its outcome.
    if (alive)
        expenselook::tell(this, outcome);
}
