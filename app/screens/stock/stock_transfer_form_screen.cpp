/*
 * Shows one stock transfer as a form: its data, source and destination, product lines and notes. A
 * StockTransferFormState holds the data; the controls and the barcode scanner call into it, and
 * its changed signal makes refresh() redraw the widgets from it. Work that waits for providers or
 * dialogs runs as detached coroutines, started from clicks or from the first show event. Since the
 * screen can be destroyed during such a wait, coroutines here that touch it afterwards hold a
 * QPointer and check it first.
 */
#include "screens/stock/stock_transfer_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/products/product_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "providers/stock/stock_transfer_form_state.h"
#include "providers/stock/stock_transfer_provider.h"
#include "screens/stock/stock_form_steps.h"
#include "screens/stock/stock_look.h"
#include "screens/stock/stock_transfer_dialogs.h"
#include "theme/app_theme.h"
#include "widgets/barcode_keyboard_widget.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/empty_page.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Given to runDetached with every coroutine this screen starts, naming where it came from.
const QString kTransferFormOwner = QStringLiteral("StockTransferFormScreen");

// An information row: a grey label 120 pixels wide and the value.
QHBoxLayout *transferInfoRow(const QString &label, QWidget *value, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    QLabel *caption = detailkit::line(label, QStringLiteral("muted"), parent);
    caption->setFixedWidth(120);
    row->addWidget(caption);
    row->addWidget(value, 1);
    return row;
}

// Starts empty and hidden; refresh() sets the text and shows the label only while there is a
// problem to report.
QLabel *transferProblemLabel(const QString &name, QWidget *parent)
{
    QLabel *problem = detailkit::plain(QString(), QStringLiteral("error"), parent);
    problem->setObjectName(name);
    problem->setVisible(false);
    return problem;
}

// Returns the card and hands its layout back through `column`, which must not be null. An empty
// title adds no heading, for a card that builds its own.
QFrame *transferCard(const QString &title, QWidget *parent, QVBoxLayout **column)
{
    auto *card = new QFrame(parent);
    *column = cardkit::column(card, AppTheme::kGap);
    if (!title.isEmpty())
        (*column)->addWidget(detailkit::strong(title, std::nullopt, card));
    return card;
}

} // namespace

// The state is created first, from the three providers and the transfer, because the page title
// and both card builders already read it. The signal is connected only after all widgets exist, as
// refresh() uses nearly all of them without null checks.
StockTransferFormScreen::StockTransferFormScreen(
    core::AppScope &scope, std::optional<StockTransfer> transfer, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(std::make_unique<StockTransferFormState>(scope.get<StockTransferProvider>(),
          scope.get<StockLocationProvider>(), scope.get<ProductProvider>(), std::move(transfer)))
{
    setObjectName(QStringLiteral("StockTransferFormScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold
        = new PageScaffold(m_state->isEditMode() ? QStringLiteral("รายละเอียดใบโอน") : QStringLiteral("สร้างใบโอนสินค้า"));
    m_scaffold->setObjectName(QStringLiteral("transferPage"));
    // The scaffold is handed to the scanner widget, and only that widget goes into the outer
    // layout, so it wraps the whole page and reports codes to handleBarcodeScanned.
    m_wedge = new BarcodeKeyboardWidget(
        m_scaffold, [this](const QString &code) { handleBarcodeScanned(code); }, this);
    m_wedge->setObjectName(QStringLiteral("wedge"));
    outer->addWidget(m_wedge);
    m_saveAction = m_scaffold->addAction(QStringLiteral("save"), QStringLiteral("บันทึก"));
    m_saveAction->setObjectName(QStringLiteral("transferSave"));
    connect(
        m_saveAction, &QToolButton::clicked, this, [this] { core::runDetached(saveTransfer(), kTransferFormOwner); });
    m_confirmAction = m_scaffold->addAction(QStringLiteral("check"), QStringLiteral("ยืนยันการโอน"));
    m_confirmAction->setObjectName(QStringLiteral("transferConfirm"));
    connect(m_confirmAction, &QToolButton::clicked, this,
        [this] { core::runDetached(confirmTransfer(), kTransferFormOwner); });

    const PageScaffold::Column page = m_scaffold->addScrollingColumn(1);
    // A scroll area's content has the viewport as its parent and the scroll area as its
    // grandparent. If the scaffold is ever nested differently, the cast gives null and
    // scrollToBottom() does nothing.
    m_page = qobject_cast<QScrollArea *>(
        page.content->parentWidget() ? page.content->parentWidget()->parentWidget() : nullptr);
    page.layout->addWidget(buildInfoCard(page.content));
    page.layout->addWidget(buildLinesCard(page.content));
    QVBoxLayout *notesColumn = nullptr;
    QFrame *notesCard = transferCard(QStringLiteral("หมายเหตุ"), page.content, &notesColumn);
    m_notes = new QPlainTextEdit(notesCard);
    m_notes->setObjectName(QStringLiteral("transferNotes"));
    m_notes->setPlaceholderText(QStringLiteral("ระบุหมายเหตุ (ถ้ามี)"));
    m_notes->setFixedHeight(80);
    // textChanged also fires when the text is set by code, which is why refresh() blocks the
    // field's signals when it fills it.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_state->setNotes(m_notes->toPlainText()); });
    notesColumn->addWidget(m_notes);
    page.layout->addWidget(notesCard);
    page.layout->addStretch(1);

    connect(m_state.get(), &core::ChangeNotifier::changed, this, &StockTransferFormScreen::refresh);
    // The first drawing is done by hand, since no change has been signalled yet.
    refresh();
}

// Defined here because destroying the unique_ptr needs the complete StockTransferFormState type.
StockTransferFormScreen::~StockTransferFormScreen() = default;

// Number, choices and problem texts are left blank for refresh() to fill. The status, creator and
// date rows exist only when the state holds a transfer; they are written once here and refresh()
// doesn't touch them.
QWidget *StockTransferFormScreen::buildInfoCard(QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = transferCard(QStringLiteral("ข้อมูลใบโอน"), parent, &column);
    m_number = detailkit::strong(QString(), std::nullopt, card);
    m_number->setObjectName(QStringLiteral("transferNumber"));
    column->addLayout(transferInfoRow(QStringLiteral("เลขที่ใบโอน"), m_number, card));
    if (const std::optional<StockTransfer> &transfer = m_state->transfer()) {
        QLabel *badge = stocklook::transferBadge(transfer->status, false, card);
        badge->setObjectName(QStringLiteral("transferStatus"));
        // The info row stretches its value over the spare width. The box takes that stretch
        // instead, so the badge keeps its natural size at the left.
        auto *badgeBox = new QWidget(card);
        auto *badgeRow = new QHBoxLayout(badgeBox);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        badgeRow->addWidget(badge);
        badgeRow->addStretch(1);
        column->addLayout(transferInfoRow(QStringLiteral("สถานะ"), badgeBox, card));
        column->addLayout(
            transferInfoRow(QStringLiteral("สร้างโดย"), detailkit::line(transfer->username, QString(), card), card));
        column->addLayout(transferInfoRow(QStringLiteral("วันที่"),
            detailkit::line(StockTransferFormState::dateText(transfer->transferDate), QString(), card), card));
    }
    auto *rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    auto *choices = new QHBoxLayout;
    // Builds one captioned box with its problem label and stores both through the reference
    // parameters, so a single lambda sets the members for source and destination. The label's name
    // is derived from the box: "transferSource" gives "transferSourceProblem".
    const auto choiceColumn = [card](const QString &label, QComboBox *&box, QLabel *&problem, const QString &name) {
        auto *inner = new QVBoxLayout;
        inner->addWidget(detailkit::line(label, QStringLiteral("fieldLabel"), card));
        box = new QComboBox(card);
        box->setObjectName(name);
        inner->addWidget(box);
        problem = transferProblemLabel(name + QStringLiteral("Problem"), card);
        inner->addWidget(problem);
        return inner;
    };
    choices->addLayout(
        choiceColumn(QStringLiteral("ต้นทาง"), m_source, m_sourceProblem, QStringLiteral("transferSource")), 1);
    choices->addWidget(detailkit::iconLabel(QStringLiteral("arrow_forward"), 24, AppTheme::kTextSecondary, card));
    choices->addLayout(choiceColumn(QStringLiteral("ปลายทาง"), m_destination, m_destinationProblem,
                           QStringLiteral("transferDestination")),
        1);
    column->addLayout(choices);
    // activated is emitted for the user's choice only, not when rebuildChoices() sets the index.
    // The blank first entry has no data, so its QVariant is invalid and clears the source; a
    // location's entry carries its id. The id is copied out before the state is called, as a
    // change there can lead to the box being cleared and refilled.
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_source->itemData(index);
        m_state->chooseSource(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    // Works like the source box: the blank entry clears the destination.
    connect(m_destination, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_destination->itemData(index);
        m_state->chooseDestination(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    return card;
}

// Builds the frame of the list only; rows, count and total come from refresh(). The card has no
// title because its heading row also holds the add button.
QWidget *StockTransferFormScreen::buildLinesCard(QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = transferCard(QString(), parent, &column);
    auto *heading = new QHBoxLayout;
    heading->addWidget(detailkit::strong(QStringLiteral("รายการสินค้า"), std::nullopt, card), 1);
    m_addButton = new QPushButton(QStringLiteral("เพิ่มสินค้า"), card);
    m_addButton->setObjectName(QStringLiteral("transferAddItem"));
    m_addButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("add"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_addButton, &QPushButton::clicked, this, [this] { core::runDetached(addItem(), kTransferFormOwner); });
    heading->addWidget(m_addButton);
    column->addLayout(heading);
    // The order of the pages matters: rebuildTable() picks index 0 for the empty page and index 1
    // for the table.
    m_linePages = new QStackedWidget(card);
    m_linePages->addWidget(emptypage::make(QStringLiteral("inventory_2"), QStringLiteral("ยังไม่มีรายการสินค้า"), QString(),
        QStringLiteral("transferNoLines"), m_linePages)
                               .page);
    m_table = new QTableWidget(0, 6, m_linePages);
    m_table->setObjectName(QStringLiteral("transferLines"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("สินค้า"), QStringLiteral("บาร์โค้ด"), QStringLiteral("บรรจุภัณฑ์"),
        QStringLiteral("จำนวน"), QStringLiteral("หมายเหตุ"), QStringLiteral("จัดการ") });
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of all columns; the other way round the
    // product name would lose its stretch.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Cells are for reading only; a line is changed through its edit button and the dialog.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setMinimumHeight(240);
    m_linePages->addWidget(m_table);
    column->addWidget(m_linePages);
    auto *summary = new QHBoxLayout;
    m_count = detailkit::strong(QString(), std::nullopt, card);
    m_count->setObjectName(QStringLiteral("transferCount"));
    summary->addWidget(m_count, 1);
    m_total = detailkit::strong(QString(), AppTheme::kPrimaryDark, card);
    m_total->setObjectName(QStringLiteral("transferTotal"));
    summary->addWidget(m_total);
    column->addLayout(summary);
    return card;
}

// A widget gets a show event each time it is shown again, so m_opened limits the loading to the
// first one. The zero timer lets this event finish before openUp() starts, and with `this` as its
// context it is dropped if the screen goes away first.
void StockTransferFormScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    QTimer::singleShot(0, this, [this] { core::runDetached(openUp(), kTransferFormOwner); });
}

QCoro::Task<void> StockTransferFormScreen::openUp()
{
    const QPointer<StockTransferFormScreen> alive(this);
    const ClosingOutcome outcome = co_await m_state->open();
    // The screen may have been closed during the wait; nothing of it may be used after that.
    if (!alive)
        co_return;
    stocklook::tell(this, outcome.message, outcome.ok);
}

// Draws the whole form from the state, so it can run at any time and as often as needed. What may
// be edited follows canEdit(): without it the save and add buttons disappear, while the boxes and
// the notes stay readable but disabled.
void StockTransferFormScreen::refresh()
{
    const StockTransferFormState &state = *m_state;
    const bool editable = state.canEdit();
    m_saveAction->setVisible(editable);
    m_saveAction->setEnabled(!state.isLoading());
    // Confirming is offered only for an existing transfer that is still a draft. Loading disables
    // both actions but leaves them visible.
    m_confirmAction->setVisible(state.isEditMode() && state.isDraft());
    m_confirmAction->setEnabled(!state.isLoading());
    m_number->setText(state.numberText());
    rebuildChoices();
    m_source->setEnabled(editable);
    m_destination->setEnabled(editable);
    m_sourceProblem->setText(state.problems().source);
    m_sourceProblem->setVisible(!state.problems().source.isEmpty());
    m_destinationProblem->setText(state.problems().destination);
    m_destinationProblem->setVisible(!state.problems().destination.isEmpty());
    m_addButton->setVisible(editable);
    // The notes are filled once, with the first non-empty text the state has. Later refreshes
    // leave the field alone, so they neither overwrite what the user types nor move the cursor.
    if (!m_notesFilled && !state.notes().isEmpty()) {
        m_notesFilled = true;
        // Without this, filling the field would send the same text back to the state through the
        // textChanged handler.
        const QSignalBlocker quiet(m_notes);
        m_notes->setPlainText(state.notes());
    }
    m_notes->setEnabled(editable);
    rebuildTable();
    m_count->setText(state.summaryCount());
    m_total->setText(state.summaryTotal());
}

// Refills both boxes from the same list of locations and selects the ids the state holds. Signals
// are blocked, so clearing and refilling goes unnoticed by listeners.
void StockTransferFormScreen::rebuildChoices()
{
    for (QComboBox *box : { m_source, m_destination }) {
        const QSignalBlocker quiet(box);
        const std::optional<qint64> chosen = box == m_source ? m_state->sourceId() : m_state->destinationId();
        box->clear();
        // The blank entry becomes the current one as the first added, so it stays selected when
        // nothing is chosen or when the chosen id isn't among the locations.
        box->addItem(QString());
        for (const StockLocation &location : m_state->locations()) {
            box->addItem(location.name, location.id);
            // An empty optional equals no id. With locations 7 and 9 and 9 chosen, the box holds
            // three entries when 9 has been added, so index 2 is selected.
            if (chosen == location.id)
                box->setCurrentIndex(box->count() - 1);
        }
    }
}

// Writes every row again from the state's lines. A row's number is the index of its line, and the
// buttons rely on that, so any change to the lines must be followed by a rebuild.
void StockTransferFormScreen::rebuildTable()
{
    const QList<StockTransferItemData> &lines = m_state->lines();
    m_linePages->setCurrentIndex(lines.isEmpty() ? 0 : 1);
    m_table->setRowCount(int(lines.size()));
    const bool editable = m_state->canEdit();
    for (int row = 0; row < lines.size(); ++row) {
        const StockTransferItemData &line = lines.at(row);
        QString quantity = StockTransferFormState::quantityText(line);
        const QString packages = StockTransferFormState::packagesText(line);
        // The packages text goes on a second line of the quantity cell; the row heights are
        // adjusted at the end to make room for it.
        if (!packages.isEmpty())
            quantity += u'\n' + packages;
        // These five texts fill columns 0 to 4 in the order of the header labels; column 5 is
        // handled separately below.
        const QStringList cells { line.productName, line.productBarcode, StockTransferFormState::packagingBadge(line),
            quantity, line.notes.value_or(QStringLiteral("-")) };
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // Column 3 is the quantity, aligned to the right like a number.
            if (column == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, column, item);
        }
        if (!editable) {
            m_table->setItem(row, 5, new QTableWidgetItem(QStringLiteral("-")));
            continue;
        }
        auto *actions = new QWidget(m_table);
        auto *actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        auto *edit = new QToolButton(actions);
        edit->setObjectName(QStringLiteral("transferLineEdit"));
        edit->setAutoRaise(true);
        edit->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        edit->setIcon(
            CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        // The row is captured by value and passed on as the line's index; editItem() checks it
        // again before using it.
        connect(
            edit, &QToolButton::clicked, this, [this, row] { core::runDetached(editItem(row), kTransferFormOwner); });
        actionRow->addWidget(edit);
        auto *remove = new QToolButton(actions);
        remove->setObjectName(QStringLiteral("transferLineDelete"));
        remove->setAutoRaise(true);
        remove->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
        remove->setIcon(
            CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
        // Removes the line at once, with no question asked.
        connect(remove, &QToolButton::clicked, this, [this, row] { m_state->removeLine(row); });
        actionRow->addWidget(remove);
        m_table->setCellWidget(row, 5, actions);
    }
    m_table->resizeRowsToContents();
}

// The state decides what the code means and returns a message and whether it worked. The page
// scrolls down only on success with a message; a success that has nothing to say leaves the
// position as it is.
void StockTransferFormScreen::handleBarcodeScanned(const QString &code)
{
    const ClosingOutcome outcome = m_state->scan(code);
    stocklook::tell(this, outcome.message, outcome.ok);
    if (outcome.ok && !outcome.message.isEmpty())
        scrollToBottom();
}

void StockTransferFormScreen::scrollToBottom()
{
    // After the table has taken its new row, the page shows its end.
    QTimer::singleShot(100, this, [this] {
        // Null if the constructor did not find the scroll area.
        if (!m_page)
            return;
        // With no start value set, the slide begins at the current position. The end is read here,
        // after the delay, because the scroll range grows only once the new row is laid out. The
        // animation belongs to the scroll area and deletes itself when it stops.
        auto *slide = new QPropertyAnimation(m_page->verticalScrollBar(), "value", m_page);
        slide->setDuration(300);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setEndValue(m_page->verticalScrollBar()->maximum());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Loads the products before the dialog opens, since the dialog copies the offered list when it is
// created. The screen is checked after each wait, and a cancelled dialog gives no line, so nothing
// is added.
QCoro::Task<void> StockTransferFormScreen::addItem()
{
    const QPointer<StockTransferFormScreen> alive(this);
    if (!m_state->canEdit())
        co_return;
    co_await m_state->loadProducts();
    if (!alive)
        co_return;
    const std::optional<StockTransferItemData> line
        = co_await core::askDialog(new TransferProductDialog(m_state->offeredProducts(), this));
    if (alive && line)
        m_state->addLine(*line);
}

// The index comes from a button made at the last rebuild, so it is checked against the present
// lines before use.
QCoro::Task<void> StockTransferFormScreen::editItem(int index)
{
    const QPointer<StockTransferFormScreen> alive(this);
    if (!m_state->canEdit() || index < 0 || index >= m_state->lines().size())
        co_return;
    // A copy, not a reference: the state's list can change while the dialog is open, and the line
    // is needed again for the comparison afterwards.
    const StockTransferItemData line = m_state->lines().at(index);
    const QList<ProductPackaging> units = m_state->packagingsFor(line.productId);
    const std::optional<StockTransferItemData> saved
        = co_await core::askDialog(new TransferLineDialog(line, units, this));
    if (!alive || !saved)
        co_return;
    // A line that moved while the dialog was open is not overwritten.
    if (index < m_state->lines().size() && m_state->lines().at(index).productId == line.productId)
        m_state->replaceLine(index, *saved);
}

// Not a coroutine itself: it passes on the task from askThenAct. No question is given along,
// unlike in confirmTransfer(). Problems the state records with source or destination are shown by
// refresh().
QCoro::Task<void> StockTransferFormScreen::saveTransfer()
{
    return stocklook::askThenAct(this, std::nullopt, [this] { return m_state->save(); });
}

QCoro::Task<void> StockTransferFormScreen::confirmTransfer()
{
    // The same conditions under which refresh() shows and enables the button, tested again before
    // anything is asked.
    if (!m_state->isEditMode() || !m_state->isDraft() || m_state->isLoading())
        co_return;
    // The text warns that confirming really moves the stock and that the transfer can't be edited
    // afterwards.
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("transferConfirmQuestion"), QStringLiteral("ยืนยันการโอนสินค้า"),
            QStringLiteral("คุณต้องการยืนยันการโอนสินค้าหรือไม่?\n\nเมื่อยืนยันแล้ว สต็อกสินค้าจะถูกโอนจริง และไม่สามารถแก้ไขได้อีก"),
            QStringLiteral("ยืนยัน"));
    question.confirmVariant = QStringLiteral("success");
    // Kept as a local so that it lives in this coroutine's frame until the awaited task has
    // finished.
    const std::function<QCoro::Task<ClosingOutcome>()> confirm = [this] { return m_state->confirm(); };
    co_await stocklook::askThenAct(this, std::move(question), confirm);
}
