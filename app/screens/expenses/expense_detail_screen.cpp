/*
 * Shows one expense as a scrolling page and its receipt in a separate zoomable dialog.
 * ExpenseDetailState holds the data; its changed signal runs refresh(), which chooses the face to
 * show, rebuilds the cards if the expense differs from the one last built, and then updates the
 * receipt tile. The receipt is requested after the cards are built, so its tile changes from
 * waiting to picture or failure by itself. Edit, delete and view are coroutines started through
 * run(): an edit leads back to a reload, while a successful delete closes the page.
 */
#include "screens/expenses/expense_detail_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/expenses/expense_provider.h"
#include "screens/expenses/expense_form_screen.h"
#include "screens/expenses/expense_look.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "utils/number_format.h"
#include "widgets/busy_indicator.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/floating_button_anchor.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString kOwner = QStringLiteral("ExpenseDetailScreen");

// Zooms the viewer with the wheel.
class ZoomingView final : public QGraphicsView
{
public:
    using QGraphicsView::QGraphicsView;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // The factors are reciprocals (1.25 * 0.8 = 1), so one step in and one step out restore
        // the same scale. The base handler is not called, which keeps the wheel from scrolling the
        // view as well.
        const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        scale(factor, factor);
    }
};

// Returns the card and hands its row layout back through rows, which must not be null. The rule is
// added first, so whatever the caller adds lands beneath it.
QFrame *dividedCard(const QString &title, QWidget *parent, QVBoxLayout **rows)
{
    QFrame *card = cardkit::titled(title, parent, QString(), rows);
    auto *rule = new QFrame(card);
    AppTheme::setVariant(rule, QStringLiteral("divider"));
    (*rows)->addWidget(rule);
    return card;
}

} // namespace

ReceiptViewerDialog::ReceiptViewerDialog(const QPixmap &picture, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("expenseReceiptViewer"));
    setModal(true);
    setWindowTitle(QStringLiteral("ใบเสร็จ"));
    // Nine tenths of the window the page sits in: a 1000 by 800 window gives a 900 by 720 dialog.
    // The fixed size serves when there is no parent.
    resize(parent ? parent->window()->size() * 0.9 : QSize(900, 700));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scene = new QGraphicsScene(this);
    scene->addPixmap(picture)->setTransformationMode(Qt::SmoothTransformation);
    m_view = new ZoomingView(scene, this);
    m_view->setObjectName(QStringLiteral("expenseReceiptView"));
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    m_view->setBackgroundBrush(QColor(AppTheme::kPictureBackdrop));
    // Keeps the point under the cursor in place while the wheel zooms. Hiding the scroll bars
    // below does not stop panning, since hand dragging still moves their values.
    m_view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_view);
    // Left out of the layout so that it can float over the picture; resizeEvent() gives it its
    // position.
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("expenseReceiptClose"));
    m_close->setToolTip(QStringLiteral("ปิด"));
    m_close->setAutoRaise(true);
    m_close->setIcon(CustomIcons::materialIcon(QStringLiteral("close"), 28, QColor(AppTheme::kOnPrimary)));
    m_close->setIconSize(QSize(28, 28));
    m_close->setFixedSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    connect(m_close, &QToolButton::clicked, this, &QDialog::accept);
}

// Multiplies the current scale rather than setting it, so zoom(2) followed by zoom(0.5) ends where
// it began.
void ReceiptViewerDialog::zoom(double factor)
{
    m_view->scale(factor, factor);
}

void ReceiptViewerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done on show because the view has no final size in the constructor. fitInView drops earlier
    // scaling, so each showing starts with the whole picture; a later resize does not refit and
    // keeps the user's zoom.
    m_view->fitInView(m_view->scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
}

void ReceiptViewerDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The button follows the right edge at each resize and is raised above the view, which fills
    // the dialog. The constructor's resize() comes before m_close exists, but a hidden widget gets
    // its resize event only when it is shown, so the pointer is set by then.
    m_close->move(width() - m_close->sizeHint().width() - AppTheme::kGap, AppTheme::kGap);
    m_close->raise();
}

ExpenseDetailScreen::ExpenseDetailScreen(core::AppScope &scope, qint64 expenseId, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(scope.get<ExpenseProvider>(), expenseId)
{
    setObjectName(QStringLiteral("ExpenseDetailScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("รายละเอียดรายจ่าย"));
    m_menu = listpage::makeEditDeleteMenu(
        scaffold, QStringLiteral("expenseDetailMenu"), QStringLiteral("expenseDetailEdit"),
        QStringLiteral("expenseDetailDelete"), this, [this] { run(openForm()); }, [this] { run(deleteExpense()); });
    // White on the title bar.
    m_menu->setIcon(
        CustomIcons::materialIcon(QStringLiteral("more_vert"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    scaffold->addActionWidget(m_menu);
    // The expense again (the pull-down of a touch screen).
    QToolButton *reload = scaffold->addAction(QStringLiteral("refresh"), QStringLiteral("รีเฟรช"));
    reload->setObjectName(QStringLiteral("expenseDetailRefresh"));
    connect(reload, &QToolButton::clicked, this, [this] { run(m_state.load()); });

    QWidget *body = scaffold->body();
    const listpage::RowsArea rows = listpage::makeRowsArea(body);
    rows.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = rows.layout;
    // No margins here or on the body, so that the coloured header reaches the page's edges; the
    // cards below it bring their own side margins.
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(AppTheme::kGapMedium);
    scaffold->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    m_faces = std::make_unique<listpage::StateFaces>(listpage::addStateFaces(scaffold, rows.scroll,
        listpage::StateTexts { QStringLiteral("expenseDetail"), {}, QStringLiteral("ลองอีกครั้ง"),
            QStringLiteral("receipt_long"), QStringLiteral("ไม่พบข้อมูลรายจ่าย") },
        this, [this] { run(m_state.load()); }));

    m_edit = expenselook::floatingButton(
        QStringLiteral("แก้ไข"), QStringLiteral("edit"), QStringLiteral("expenseDetailEditButton"), this);
    connect(m_edit, &QPushButton::clicked, this, [this] { run(openForm()); });
    FloatingButtonAnchor::attach(m_edit, m_faces->stack);

    connect(&m_state, &ExpenseDetailState::changed, this, &ExpenseDetailScreen::refresh);
    // Shows the state's starting face at once. The load is queued, so it begins after the
    // constructor has returned, and the timer drops it if the page is destroyed first.
    refresh();
    QTimer::singleShot(0, this, [this] { run(m_state.load()); });
}

// Defined here because the header only declares StateFaces, and the unique_ptr needs the complete
// type to delete it.
ExpenseDetailScreen::~ExpenseDetailScreen() = default;

// Lets plain signal handlers start a coroutine without waiting for it. The caller gets no result,
// so each task has to report its own outcome.
void ExpenseDetailScreen::run(QCoro::Task<void> task)
{
    core::runDetached(std::move(task), kOwner);
}

void ExpenseDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picture fills the card's new width once the layout has followed.
    QTimer::singleShot(0, this, &ExpenseDetailScreen::showReceiptFace);
}

void ExpenseDetailScreen::refresh()
{
    using Face = ExpenseDetailState::Face;
    const Face face = m_state.face();
    const std::optional<Expense> expense = m_state.expense();
    // Edit and delete depend on an expense being held, not on which face is up, as both of them
    // work on that expense.
    m_menu->setVisible(expense.has_value());
    m_edit->setVisible(expense.has_value());
    m_faces->show(face == Face::loading,
        face == Face::failed ? std::optional<QString>(m_state.errorText()) : std::nullopt, face == Face::missing);
    // Comparing with m_built keeps the cards when only the receipt or the face has changed. It
    // also stops a loop: loadReceipt() can signal a change, which leads back here, and without the
    // test each pass would rebuild and load again. A reload that brings equal data therefore keeps
    // the widgets and does not fetch the receipt anew.
    if (face == Face::shown && expense && m_built != expense) {
        rebuild(*expense);
        run(m_state.loadReceipt());
    }
    // Runs on every change, since the receipt's state can move on while the expense stays equal.
    showReceiptFace();
}

void ExpenseDetailScreen::rebuild(const Expense &expense)
{
    // Recorded before refresh() starts the receipt load, so a change signalled by that load
    // already finds the expense marked as built.
    m_built = expense;
    // Cleared before the old widgets go, as it points at one of them. It stays null when the new
    // expense has no receipt, and showReceiptFace() then does nothing.
    m_receiptButton = nullptr;
    listpage::clearLayout(m_content);
    QWidget *content = m_content->parentWidget();

    auto *header = new expenselook::ColourBand(expenselook::categoryColor(expense.category), 0.8, 0, content);
    header->setObjectName(QStringLiteral("expenseDetailHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(
        AppTheme::kPageMargin * 2, AppTheme::kPageMargin * 2, AppTheme::kPageMargin * 2, AppTheme::kPageMargin * 2);
    auto *tag = new expenselook::TintedLabel(expense.categoryDisplayName(), AppTheme::kOnPrimary, 77, header);
    tag->setObjectName(QStringLiteral("expenseDetailCategory"));
    QFont tagFont = tag->font();
    tagFont.setBold(true);
    tagFont.setPixelSize(AppTheme::kSmallPx);
    tag->setFont(tagFont);
    headerColumn->addWidget(tag);
    QLabel *description = expenselook::whiteText(expense.description, AppTheme::kHeadlinePx, true, header);
    description->setObjectName(QStringLiteral("expenseDetailDescription"));
    headerColumn->addWidget(description);
    QLabel *amount = expenselook::whiteText(numfmt::formatBaht(expense.amount), 36, true, header);
    amount->setObjectName(QStringLiteral("expenseDetailAmount"));
    headerColumn->addWidget(amount);
    QLabel *number = expenselook::whiteText(expense.expenseNumber, AppTheme::kBodyPx, false, header);
    number->setObjectName(QStringLiteral("expenseDetailNumber"));
    headerColumn->addWidget(number);
    m_content->addWidget(header);

    auto *cards = new QWidget(content);
    auto *cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(AppTheme::kPageMargin, 0, AppTheme::kPageMargin, 80);
    cardColumn->setSpacing(AppTheme::kGapMedium);
    // Used twice: it points at the details card's rows until the recording card near the end
    // replaces it, so rows for the first card must be added before that.
    QVBoxLayout *rows = nullptr;
    cardColumn->addWidget(dividedCard(QStringLiteral("รายละเอียด"), cards, &rows));
    rows->addWidget(detailkit::detailRow(QStringLiteral("วันที่"), datetime::formatDate(expense.expenseDay()),
        QStringLiteral("calendar_today"), std::nullopt, cards, 160));
    rows->addWidget(detailkit::detailRow(QStringLiteral("วิธีการชำระ"),
        expense.paymentMethodName.value_or(QStringLiteral("-")), QStringLiteral("payment"), std::nullopt, cards, 160));
    rows->addWidget(detailkit::detailRow(QStringLiteral("จำนวนเงิน"), numfmt::formatBaht(expense.amount),
        QStringLiteral("attach_money"), AppTheme::kErrorText, cards, 160));
    // The rule belongs to the notes row, so both are left out when there is no text to show.
    if (const std::optional<QString> notes = ExpenseDetailState::notesText(expense)) {
        auto *rule = new QFrame(cards);
        AppTheme::setVariant(rule, QStringLiteral("divider"));
        rows->addWidget(rule);
        rows->addWidget(
            detailkit::detailRow(QStringLiteral("หมายเหตุ"), *notes, QStringLiteral("notes"), std::nullopt, cards, 160));
    }

    // The whole card depends on the address being present; this is the one place where
    // m_receiptButton is given a tile.
    if (expense.receiptUrl) {
        QFrame *receipt = cardkit::card(cards);
        receipt->setObjectName(QStringLiteral("expenseDetailReceiptCard"));
        // Relies on cardkit::card() giving the card a QVBoxLayout; with any other layout the cast
        // would yield null.
        auto *receiptRows = qobject_cast<QVBoxLayout *>(receipt->layout());
        auto *title = new QHBoxLayout;
        title->addWidget(
            detailkit::iconLabel(QStringLiteral("receipt"), AppTheme::kIconSize, AppTheme::kPrimary, receipt));
        title->addWidget(detailkit::plain(QStringLiteral("ใบเสร็จ"), QStringLiteral("strong"), receipt), 1);
        receiptRows->addLayout(title);
        auto *tile = new expenselook::PictureTile(receipt);
        tile->setObjectName(QStringLiteral("expenseDetailReceipt"));
        tile->setFixedHeight(300);
        connect(tile, &expenselook::PictureTile::clicked, this, [this] { run(showReceipt()); });
        m_receiptButton = tile;
        receiptRows->addWidget(m_receiptButton);
        QLabel *hint = detailkit::plain(QStringLiteral("แตะเพื่อดูขนาดเต็ม"), QStringLiteral("muted"), receipt);
        hint->setAlignment(Qt::AlignCenter);
        receiptRows->addWidget(hint);
        cardColumn->addWidget(receipt);
    }

    cardColumn->addWidget(dividedCard(QStringLiteral("ข้อมูลการบันทึก"), cards, &rows));
    rows->addWidget(detailkit::detailRow(QStringLiteral("ผู้บันทึก"), expense.createdByName.value_or(QStringLiteral("-")),
        QStringLiteral("person"), std::nullopt, cards, 160));
    rows->addWidget(detailkit::detailRow(QStringLiteral("วันที่บันทึก"), ExpenseDetailState::recordedText(expense),
        QStringLiteral("schedule"), std::nullopt, cards, 160));
    // Unlike the recorder's name, which falls back to a dash, this row is absent when there is no
    // change to tell of.
    if (const std::optional<QString> changed = ExpenseDetailState::changedText(expense))
        rows->addWidget(detailkit::detailRow(
            QStringLiteral("แก้ไขล่าสุด"), *changed, QStringLiteral("update"), std::nullopt, cards, 160));
    cardColumn->addStretch(1);
    m_content->addWidget(cards, 1);
}

void ExpenseDetailScreen::showReceiptFace()
{
    using Receipt = ExpenseDetailState::Receipt;
    // Covers both an expense without a receipt and calls made before the first rebuild, such as
    // those from an early resize.
    if (!m_receiptButton)
        return;
    QPixmap picture;
    const Receipt face = m_state.receiptFace();
    if (face == Receipt::loaded)
        picture.loadFromData(m_state.receiptBytes());
    // The width comes from the card, less its padding on both sides, and never falls below 320.
    // With a padding of 16, a 700 pixel card gives 668, while a 300 pixel card gives 268 and is
    // raised to 320. The height of 296 leaves 4 of the tile's 300 pixels free.
    const QSize size(
        std::max(320, m_receiptButton->parentWidget()->contentsRect().width() - 2 * AppTheme::kCardPadding), 296);
    // Tests the decoded picture, not the state's face: bytes that arrived but are no readable
    // image leave it null and end at the broken picture icon, the same as a failed load.
    if (!picture.isNull()) {
        m_receiptButton->setPixmap(expenselook::filled(picture, size));
        m_receiptButton->setProperty("receiptShown", true);
        return;
    }
    m_receiptButton->setProperty("receiptShown", false);
    const bool loading = face == Receipt::loading;
    m_receiptButton->setPixmap(CustomIcons::materialIcon(
        loading ? QStringLiteral("hourglass_empty") : QStringLiteral("broken_image"), 48, QColor(AppTheme::kTextHint)));
}

QCoro::Task<void> ExpenseDetailScreen::openForm()
{
    const std::optional<Expense> expense = m_state.expense();
    if (!expense)
        co_return;
    const std::optional<QVariant> closed = co_await core::openPage(
        this, new ExpenseFormScreen(m_scope, *expense), core::RouteSettings { QStringLiteral("/expense-form"), {} });
    // Only the presence of a result counts, not its value, so a form closed with false also causes
    // a reload. Without a result the page stays as it is.
    if (closed)
        co_await m_state.load();
}

QCoro::Task<void> ExpenseDetailScreen::deleteExpense()
{
    // The page can be destroyed during either wait below, so the pointer is tested after each one
    // before any member is touched. The expense is a local copy, which keeps the reference given
    // to the question valid throughout the wait.
    const QPointer<ExpenseDetailScreen> alive(this);
    const std::optional<Expense> expense = m_state.expense();
    if (!expense)
        co_return;
    const bool confirmed = co_await expenselook::askDelete(this, *expense);
    if (!alive || !confirmed)
        co_return;
    const Outcome outcome = co_await m_state.deleteExpense();
    if (!alive)
        co_return;
    // The user is told of success and failure alike, but only success closes the page; after a
    // failure it stays open for another try. The true given to pop() lets the opener know that the
    // expense is gone.
    expenselook::tell(this, outcome);
    if (outcome.ok)
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pop(true);
}

QCoro::Task<void> ExpenseDetailScreen::showReceipt()
{
    // Decoded afresh from the bytes, because the tile's pixmap was made for the tile's size. A tap
    // while the receipt is loading, or when it cannot be decoded, does nothing.
    QPixmap picture;
    if (m_state.receiptFace() == ExpenseDetailState::Receipt::loaded)
        picture.loadFromData(m_state.receiptBytes());
    if (picture.isNull())
        co_return;
    // The page is the viewer's parent and deletes it if the page goes first, which sets this
    // pointer to null. After a normal close the dialog is merely hidden, so it is deleted here;
    // otherwise each tap would leave one more behind until the page closed.
    QPointer<ReceiptViewerDialog> viewer = new ReceiptViewerDialog(picture, this);
    viewer->open();
    co_await core::dialogEnd(viewer);
    if (viewer)
        viewer->deleteLater();
}
