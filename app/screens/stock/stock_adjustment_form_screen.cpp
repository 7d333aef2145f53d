/*
 * Shows one stock count sheet and passes the user's actions to StockAdjustmentFormState, which
 * holds the sheet; each change it signals runs refresh(), which sets the widgets from it again.
 * The first show starts the state's open(), with a spinner or a not-found page in front while
 * there is no sheet to show. Products come in by scan or through the search dialog, and counts are
 * altered through the count dialog. Actions that wait are coroutines started detached, so the
 * screen may be gone when they resume. After a scan, a search or a count edit the focus returns to
 * the scan field, ready for the next code.
 */
#include "screens/stock/stock_adjustment_form_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/products/product_provider.h"
#include "providers/stock/stock_adjustment_form_state.h"
#include "providers/stock/stock_adjustment_provider.h"
#include "providers/stock/stock_location_provider.h"
#include "screens/stock/stock_adjustment_dialogs.h"
#include "screens/stock/stock_form_steps.h"
#include "screens/stock/stock_look.h"
#include "theme/app_theme.h"
#include "utils/date_time.h"
#include "widgets/card_kit.h"
#include "widgets/detail_kit.h"
#include "widgets/elided_label.h"
#include "widgets/empty_page.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Goes along with each task this screen starts through runDetached.
const QString kFormOwner = QStringLiteral("StockAdjustmentFormScreen");

// An information row of the header: an icon, a small grey label and the value below it.
QWidget *adjustmentInfoRow(const QString &icon, const QString &label, QWidget *value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(detailkit::iconLabel(icon, 20, AppTheme::kTextSecondary, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(detailkit::line(label, QStringLiteral("muted"), row));
    // The row takes over the value widget, so callers can create it without a parent.
    value->setParent(row);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    return row;
}

QLabel *adjustmentCell(const QString &text, QRgb color, bool bold, QWidget *parent)
{
    QLabel *cell = bold ? detailkit::strong(text, color, parent) : detailkit::line(text, QString(), parent);
    if (!bold)
        cell->setStyleSheet(QString());
    cell->setAlignment(Qt::AlignCenter);
    // The same 96 pixels as the cells of adjustmentValue, so each quantity heading stands over its
    // column.
    cell->setFixedWidth(96);
    return cell;
}

constexpr int kHeaderBandMost = 200; // the document details' band, at most

// A line's quantity in its column: as wide as the column's heading, cut with an ellipsis (the whole
// figure in its tooltip) when it is longer, so one huge count never widens a line.
QLabel *adjustmentValue(const QString &text, QRgb color, bool bold, QWidget *parent)
{
    auto *cell = new ElidedLabel(text, parent);
    if (bold) {
        QFont font = cell->font();
        font.setWeight(QFont::DemiBold);
        cell->setFont(font);
    }
    AppTheme::setTextColor(cell, QColor::fromRgba(color));
    cell->setAlignment(Qt::AlignCenter);
    cell->setFixedWidth(96);
    return cell;
}

} // namespace

// Builds the widgets once; later redraws only set them, apart from the line cards and the location
// entries, which are made anew. The state is created in the initializer list because the page
// title is read from it straight away.
StockAdjustmentFormScreen::StockAdjustmentFormScreen(
    core::AppScope &scope, std::optional<qint64> adjustmentId, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_state(std::make_unique<StockAdjustmentFormState>(scope.get<StockAdjustmentProvider>(),
          scope.get<StockLocationProvider>(), scope.get<ProductProvider>(), adjustmentId))
{
    setObjectName(QStringLiteral("StockAdjustmentFormScreen"));
    m_scaffold = PageScaffold::fill(this, m_state->title(), PageScaffold::Options { false, true });
    QToolButton *back = m_scaffold->addLeadingAction(QStringLiteral("arrow_back"), QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("adjustmentBack"));
    // A clicked handler cannot wait for a coroutine, so this button and the others like it start
    // their task detached and return at once.
    connect(back, &QToolButton::clicked, this, [this] { core::runDetached(leave(), kFormOwner); });
    m_confirmButton = m_scaffold->addAction(QStringLiteral("check_circle"), QStringLiteral("ยืนยันการนับสต็อก"));
    m_confirmButton->setObjectName(QStringLiteral("adjustmentConfirm"));
    connect(
        m_confirmButton, &QToolButton::clicked, this, [this] { core::runDetached(confirmAdjustment(), kFormOwner); });

    QWidget *body = m_scaffold->body();
    m_pages = new QStackedWidget(body);
    // refresh() selects these pages by number, so the order they are added in must hold: 0 the
    // spinner, 1 the not-found text, 2 the sheet.
    listpage::addSpinnerPage(m_pages);
    QLabel *none = detailkit::plain(QStringLiteral("ไม่พบข้อมูล"), QStringLiteral("empty"), m_pages);
    none->setObjectName(QStringLiteral("adjustmentNotFound"));
    none->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(none);

    auto *content = new QWidget(m_pages);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildHeader(content));
    // Receives codes as typed text ended by Return. That works only while it has the keyboard
    // focus, which focusScanner() gives it.
    m_scanner = new QLineEdit(content);
    m_scanner->setObjectName(QStringLiteral("adjustmentScanner"));
    // Out of the column and of no size: the theme's entry height would otherwise open a band of
    // empty room above the count lines.
    AppTheme::setVariant(m_scanner, QStringLiteral("scanSink"));
    m_scanner->setFixedSize(0, 0);
    m_scanner->setFrame(false);
    connect(m_scanner, &QLineEdit::returnPressed, this,
        [this] { core::runDetached(handleScan(m_scanner->text()), kFormOwner); });

    // Page 0 is the hint for a sheet without lines and page 1 the table; rebuildLines() picks
    // between them by number.
    m_linePages = new QStackedWidget(content);
    const emptypage::Parts empty = emptypage::make(QStringLiteral("inventory_2"), QStringLiteral("ยังไม่มีรายการสินค้า"),
        QStringLiteral("สแกนบาร์โค้ดหรือค้นหาสินค้าเพื่อเพิ่มรายการ"), QStringLiteral("adjustmentNoLines"), m_linePages);
    m_emptyHint = empty.hint;
    m_linePages->addWidget(empty.page);

    auto *table = new QWidget(m_linePages);
    auto *tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QFrame(table);
    QVBoxLayout *headingColumn = cardkit::column(heading, 2);
    headingColumn->addWidget(detailkit::strong(QStringLiteral("ชื่อสินค้า"), std::nullopt, heading));
    auto *labels = new QHBoxLayout;
    labels->addStretch(1);
    labels->addWidget(adjustmentCell(QStringLiteral("สต็อกปัจจุบัน"), AppTheme::kTextSecondary, true, heading));
    labels->addWidget(adjustmentCell(QStringLiteral("นับได้"), AppTheme::kSuccess, true, heading));
    labels->addWidget(adjustmentCell(QStringLiteral("ส่วนต่าง"), AppTheme::kAccentAmber, true, heading));
    QLabel *editIcon = detailkit::iconLabel(QStringLiteral("edit"), 18, AppTheme::kTextSecondary, heading);
    // The 48 pixels here and on the delete heading equal the width of the buttons in lineCard().
    // Both rows begin with a stretch, so their columns are pushed to the right edge alike; change
    // one width and the headings no longer match.
    editIcon->setFixedWidth(48);
    editIcon->setAlignment(Qt::AlignCenter);
    labels->addWidget(editIcon);
    QLabel *deleteLabel = adjustmentCell(QStringLiteral("ลบ"), AppTheme::kDanger, true, heading);
    deleteLabel->setFixedWidth(48);
    labels->addWidget(deleteLabel);
    headingColumn->addLayout(labels);
    tableColumn->addWidget(heading);
    // Only the rows lie in the scroll area; the heading is added outside it and stays in place
    // above them.
    const listpage::RowsArea rows = listpage::makeRowsArea(table);
    m_lineColumn = rows.layout;
    rows.rows->setObjectName(QStringLiteral("adjustmentLineRows"));
    tableColumn->addWidget(rows.scroll, 1);
    m_linePages->addWidget(table);
    column->addWidget(m_linePages, 1);

    // Both buttons share one parent widget, so refresh() can take the whole row away from a
    // confirmed sheet with a single call.
    m_actions = new QWidget(content);
    auto *actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    m_deleteButton = new QPushButton(QStringLiteral("ลบเอกสาร"), m_actions);
    m_deleteButton->setObjectName(QStringLiteral("adjustmentDelete"));
    m_deleteButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("delete"), AppTheme::kIconSize, QColor(AppTheme::kDanger)));
    AppTheme::setVariant(m_deleteButton, QStringLiteral("secondary"));
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { core::runDetached(deleteAdjustment(), kFormOwner); });
    actionRow->addWidget(m_deleteButton, 1);
    m_saveButton = new QPushButton(QStringLiteral("บันทึก"), m_actions);
    m_saveButton->setObjectName(QStringLiteral("adjustmentSave"));
    m_saveButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("save"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary)));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { core::runDetached(saveAdjustment(), kFormOwner); });
    actionRow->addWidget(m_saveButton, 1);
    column->addWidget(m_actions);
    m_pages->addWidget(content);
    m_scaffold->bodyLayout()->addWidget(m_pages, 1);

    // Connected last because refresh() uses the widgets built above. The direct call that follows
    // draws the state as it stands, before it has signalled anything.
    connect(m_state.get(), &core::ChangeNotifier::changed, this, &StockAdjustmentFormScreen::refresh);
    refresh();
}

// Defaulted here, where the include makes StockAdjustmentFormState a complete type, as deleting it
// through a unique_ptr requires.
StockAdjustmentFormScreen::~StockAdjustmentFormScreen() = default;

// Builds the band with the document's details. The values start empty and refresh() fills them;
// the number, date and creator rows are kept as members so that they can be hidden whole, icon and
// label included.
QWidget *StockAdjustmentFormScreen::buildHeader(QWidget *parent)
{
    auto *header = new QFrame(parent);
    QVBoxLayout *column = cardkit::column(header, AppTheme::kGapSmall);
    m_headerToggle = new QPushButton(header);
    m_headerToggle->setObjectName(QStringLiteral("adjustmentHeaderToggle"));
    m_headerToggle->setIcon(
        CustomIcons::materialIcon(QStringLiteral("info"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    AppTheme::setVariant(m_headerToggle, QStringLiteral("text"));
    m_headerToggle->setMinimumHeight(AppTheme::kTouchTarget);
    column->addWidget(m_headerToggle, 0, Qt::AlignLeft);

    auto *scroll = new QScrollArea(header);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(kHeaderBandMost);
    m_headerBody = scroll;
    auto *fields = new QWidget(scroll);
    // The details side by side, the note under them: the band stands whole above the lines.
    auto *fieldColumn = new QGridLayout(fields);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setHorizontalSpacing(AppTheme::kGapLarge);
    m_numberValue = detailkit::strong(QString(), std::nullopt, nullptr);
    m_numberValue->setObjectName(QStringLiteral("adjustmentNumber"));
    m_numberRow = adjustmentInfoRow(QStringLiteral("receipt"), QStringLiteral("หมายเลขเอกสาร"), m_numberValue, fields);
    fieldColumn->addWidget(m_numberRow, 0, 0);
    m_dateValue = detailkit::strong(QString(), std::nullopt, nullptr);
    m_dateValue->setObjectName(QStringLiteral("adjustmentDate"));
    m_dateRow = adjustmentInfoRow(QStringLiteral("calendar_today"), QStringLiteral("วันที่"), m_dateValue, fields);
    fieldColumn->addWidget(m_dateRow, 0, 1);
    // Holds two widgets for one value: the combo box while the sheet can still be edited, the
    // plain text once it is confirmed. refresh() shows one and hides the other.
    auto *locationBox = new QWidget;
    auto *locationColumn = new QVBoxLayout(locationBox);
    locationColumn->setContentsMargins(0, 0, 0, 0);
    m_location = new QComboBox(locationBox);
    m_location->setObjectName(QStringLiteral("adjustmentLocation"));
    // activated comes only from the user's own choice, so refilling the box in rebuildLocations()
    // does not end up in chooseLocation(). Each entry carries its location's id as data, and that
    // id, not the row, goes to the state.
    connect(m_location, &QComboBox::activated, this, [this](int index) {
        m_state->chooseLocation(m_location->itemData(index).toLongLong());
        focusScanner();
    });
    locationColumn->addWidget(m_location);
    m_locationText = detailkit::strong(QString(), std::nullopt, locationBox);
    m_locationText->setObjectName(QStringLiteral("adjustmentLocationText"));
    locationColumn->addWidget(m_locationText);
    fieldColumn->addWidget(
        adjustmentInfoRow(QStringLiteral("warehouse"), QStringLiteral("คลังสินค้า"), locationBox, fields), 0, 2);
    auto *notesBox = new QWidget;
    auto *notesRow = new QHBoxLayout(notesBox);
    notesRow->setContentsMargins(0, 0, 0, 0);
    m_notes = new QPlainTextEdit(notesBox);
    m_notes->setObjectName(QStringLiteral("adjustmentNotes"));
    m_notes->setPlaceholderText(QStringLiteral("กรอกหมายเหตุ (ถ้ามี)"));
    m_notes->setFixedHeight(56);
    // Hands over the text on each edit, so the state has the current note without asking the
    // widget for it.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_state->setNotes(m_notes->toPlainText()); });
    notesRow->addWidget(m_notes, 1);
    m_searchButton = new QToolButton(notesBox);
    m_searchButton->setObjectName(QStringLiteral("adjustmentSearch"));
    m_searchButton->setToolTip(QStringLiteral("ค้นหาสินค้า"));
    m_searchButton->setMinimumSize(AppTheme::kTouchTarget, AppTheme::kTouchTarget);
    m_searchButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    connect(
        m_searchButton, &QToolButton::clicked, this, [this] { core::runDetached(showProductSearch(), kFormOwner); });
    notesRow->addWidget(m_searchButton);
    // Row 1 spans all four columns. Row 0 holds the number, date, location and creator in columns
    // 0 to 3, although the creator is added after this.
    fieldColumn->addWidget(
        adjustmentInfoRow(QStringLiteral("notes"), QStringLiteral("หมายเหตุ"), notesBox, fields), 1, 0, 1, 4);
    m_creatorValue = detailkit::strong(QString(), std::nullopt, nullptr);
    m_creatorValue->setObjectName(QStringLiteral("adjustmentCreator"));
    m_creatorRow = adjustmentInfoRow(QStringLiteral("person"), QStringLiteral("ผู้สร้าง"), m_creatorValue, fields);
    fieldColumn->addWidget(m_creatorRow, 0, 3);
    for (int column = 0; column < 4; ++column)
        fieldColumn->setColumnStretch(column, 1);
    scroll->setWidget(fields);
    column->addWidget(scroll);
    // The panel folds open and shut; it starts open and keeps its state across redraws.
    connect(m_headerToggle, &QPushButton::clicked, scroll, [scroll] { scroll->setVisible(!scroll->isVisible()); });
    return header;
}

// Starts the loading on the first show only; being hidden and shown again keeps the sheet and the
// edits on it.
void StockAdjustmentFormScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        // A zero timer lets this show event finish before loading begins, and with the screen as
        // its context it does not fire once the screen is destroyed.
        QTimer::singleShot(0, this, [this] { core::runDetached(m_state->open(), kFormOwner); });
    }
    focusScanner();
}

void StockAdjustmentFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeaderBand();
}

void StockAdjustmentFormScreen::fitHeaderBand()
{
    // The details stand whole in their band (side by side they take two rows), so none is cut
    // and the band never scrolls on its own; only a page shorter than the band lets it scroll.
    m_headerBody->setMaximumHeight(kHeaderBandMost);
    // Sets the least height to what the details ask for, capped at the band's limit: a size hint
    // of 150 gives 150, one of 260 gives 200.
    if (const auto *band = qobject_cast<QScrollArea *>(m_headerBody); band && band->widget())
        m_headerBody->setMinimumHeight(std::min(kHeaderBandMost, band->widget()->sizeHint().height()));
}

// Does nothing on a confirmed sheet, nor while the spinner or the not-found page is in front: the
// stacked widget hides the page holding the field, so isVisibleTo() is false then.
void StockAdjustmentFormScreen::focusScanner()
{
    if (!m_state->isConfirmed() && m_scanner->isVisibleTo(this))
        m_scanner->setFocus();
}

// Redraws the page from the state and may run any number of times. Whatever must happen once, such
// as filling in the note or taking the first focus, is guarded by its own flag.
void StockAdjustmentFormScreen::refresh()
{
    const StockAdjustmentFormState &state = *m_state;
    m_scaffold->setTitle(state.title());
    const StockAdjustment *shown = state.adjustment();
    const bool confirmed = state.isConfirmed();
    // Confirming is offered only for a sheet in edit mode that is not confirmed yet; while the
    // state is busy the button stays visible but cannot be pressed.
    m_confirmButton->setVisible(shown && state.isEditMode() && !confirmed);
    m_confirmButton->setEnabled(!state.isBusy());
    // Loading is tested first, so the spinner stands in front even when a sheet is already held.
    m_pages->setCurrentIndex(state.isLoading() ? 0 : shown ? 2 : 1);
    // Everything below reads through the sheet's pointer, rebuildLines() included.
    if (!shown)
        return;
    m_headerToggle->setText(state.headerNumber());
    m_numberRow->setVisible(state.isEditMode());
    m_numberValue->setText(shown->adjustmentNumber.value_or(QString()));
    m_dateRow->setVisible(state.isEditMode() && shown->adjustmentDate);
    m_dateValue->setText(shown->adjustmentDate ? datetime::formatDateTime(*shown->adjustmentDate) : QString());
    m_location->setVisible(!confirmed);
    m_locationText->setVisible(confirmed);
    m_locationText->setText(shown->locationName.value_or(QString()));
    rebuildLocations();
    // The note is put into the editor once, when the sheet first appears; writing it on each
    // redraw would reset the cursor under the user's hands. The blocker keeps this first fill from
    // being reported to the state as an edit.
    if (!m_notesFilled) {
        m_notesFilled = true;
        const QSignalBlocker quiet(m_notes);
        m_notes->setPlainText(shown->notes.value_or(QString()));
    }
    m_notes->setEnabled(!confirmed);
    m_searchButton->setVisible(!confirmed);
    // The creator appears only on a confirmed sheet, and only if a name is known.
    m_creatorRow->setVisible(confirmed && shown->createdByName);
    m_creatorValue->setText(shown->createdByName.value_or(QString()));
    // The scan field goes away with the other editing widgets, so a confirmed sheet takes no
    // scans.
    m_scanner->setVisible(!confirmed);
    m_emptyHint->setVisible(!confirmed);
    m_actions->setVisible(!confirmed);
    m_deleteButton->setVisible(state.isEditMode());
    m_deleteButton->setEnabled(!state.isBusy());
    m_saveButton->setEnabled(!state.isBusy());
    rebuildLines();
    // Scans go to the sheet as soon as it has loaded, without a tap on it first.
    if (!m_scannerFocusedOnLoad && isVisible() && !confirmed) {
        // Raised before the focus moves and never lowered, so later redraws do not pull the focus
        // out of the note or another field.
        m_scannerFocusedOnLoad = true;
        focusScanner();
    }
}

// Fills the box anew on each redraw. Clearing loses the selection, so the chosen location is
// selected again as soon as it is added: as the third entry it makes the count 3 and gets index 2.
void StockAdjustmentFormScreen::rebuildLocations()
{
    const QSignalBlocker quiet(m_location);
    m_location->clear();
    for (const StockLocation &location : m_state->locations()) {
        m_location->addItem(location.name, location.id);
        if (m_state->chosenLocationId() == location.id)
            m_location->setCurrentIndex(m_location->count() - 1);
    }
}

// Needs a loaded sheet, which refresh() has checked before calling. All cards are replaced, so the
// index each one carries agrees with the list just drawn.
void StockAdjustmentFormScreen::rebuildLines()
{
    listpage::clearLayout(m_lineColumn);
    const StockAdjustment *shown = m_state->adjustment();
    m_linePages->setCurrentIndex(shown->items.isEmpty() ? 0 : 1);
    for (qsizetype i = 0; i < shown->items.size(); ++i)
        m_lineColumn->addWidget(lineCard(int(i), shown->items.at(i)));
    // The stretch takes the spare height, which keeps a few cards together at the top instead of
    // spread over the page.
    m_lineColumn->addStretch(1);
    // Rows of the band may just have been shown or hidden, which alters the height it asks for.
    fitHeaderBand();
}

// Makes the card of one line. Its buttons keep only the line's index, which is good for the list
// as it was drawn; editCount() therefore checks it again before using it.
QFrame *StockAdjustmentFormScreen::lineCard(int index, const StockAdjustmentItem &line)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("adjustmentLine"));
    card->setProperty("productId", line.productId);
    QVBoxLayout *column = cardkit::column(card, 2);
    QLabel *name = detailkit::plain(line.productName.value_or(QStringLiteral("N/A")), QString(), card);
    name->setObjectName(QStringLiteral("adjustmentLineName"));
    // Leaves room for two lines of text and 2 pixels more, so a long name cannot stretch the card:
    // a line spacing of 20 gives 42.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(name);
    // Decides how all three figures are written, as pieces or as weight.
    const bool weighed = m_state->isWeight(line);
    auto *cells = new QHBoxLayout;
    cells->addStretch(1);
    QLabel *system = adjustmentValue(
        StockAdjustmentFormState::quantityText(line.systemQuantity, weighed), AppTheme::kTextSecondary, false, card);
    system->setObjectName(QStringLiteral("adjustmentLineSystem"));
    cells->addWidget(system);
    QLabel *counted = adjustmentValue(
        StockAdjustmentFormState::quantityText(line.countedQuantity, weighed), AppTheme::kSuccess, true, card);
    counted->setObjectName(QStringLiteral("adjustmentLineCounted"));
    cells->addWidget(counted);
    // The color follows the sign: a difference of 2 takes the success color, -2 the danger color
    // and 0 the hint color.
    const QRgb tone = line.difference > 0 ? AppTheme::kSuccess
        : line.difference < 0             ? AppTheme::kDanger
                                          : AppTheme::kTextHint;
    QLabel *difference
        = adjustmentValue(StockAdjustmentFormState::differenceText(line.difference, weighed), tone, true, card);
    difference->setObjectName(QStringLiteral("adjustmentLineDifference"));
    cells->addWidget(difference);
    // On a confirmed sheet both buttons stay, greyed and disabled, so the columns keep their
    // places under the headings.
    const bool editable = !m_state->isConfirmed();
    const QRgb editTone = editable ? AppTheme::kPrimary : AppTheme::kTextHint;
    auto *edit = new QToolButton(card);
    edit->setObjectName(QStringLiteral("adjustmentLineEdit"));
    edit->setFixedSize(48, AppTheme::kTouchTarget);
    edit->setAutoRaise(true);
    edit->setIcon(CustomIcons::materialIcon(QStringLiteral("edit"), AppTheme::kIconSize, QColor(editTone)));
    edit->setEnabled(editable);
    connect(edit, &QToolButton::clicked, this, [this, index] { core::runDetached(editCount(index), kFormOwner); });
    cells->addWidget(edit);
    auto *remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("adjustmentLineDelete"));
    remove->setFixedSize(48, AppTheme::kTouchTarget);
    remove->setAutoRaise(true);
    remove->setIcon(CustomIcons::materialIcon(
        QStringLiteral("delete"), AppTheme::kIconSize, QColor(editable ? AppTheme::kDanger : AppTheme::kTextHint)));
    remove->setEnabled(editable);
    connect(remove, &QToolButton::clicked, this, [this, index] { core::runDetached(deleteLine(index), kFormOwner); });
    cells->addWidget(remove);
    column->addLayout(cells);
    return card;
}

// Passes one scanned code to the state and reports the outcome, good or bad. The code is taken by
// value because the coroutine outlives the signal that started it; an empty one is dropped without
// a message.
QCoro::Task<void> StockAdjustmentFormScreen::handleScan(QString code)
{
    const QPointer<StockAdjustmentFormScreen> alive(this);
    if (code.isEmpty())
        co_return;
    // Cleared before the wait, so a code scanned while this one is being looked up starts in an
    // empty field instead of being joined to it.
    m_scanner->clear();
    const ClosingOutcome outcome = co_await m_state->scan(std::move(code));
    // The screen can be destroyed during the wait; the QPointer is null then and nothing of it may
    // be touched.
    if (!alive)
        co_return;
    stocklook::tell(this, outcome.message, outcome.ok);
    focusScanner();
}

// Waits twice, for the dialog and then for the product to be added, and checks after each wait
// that the screen still exists.
QCoro::Task<void> StockAdjustmentFormScreen::showProductSearch()
{
    const QPointer<StockAdjustmentFormScreen> alive(this);
    const std::optional<qint64> chosen = co_await core::askDialog(new AdjustmentProductSearchDialog(*m_state, this));
    if (!alive)
        co_return;
    if (chosen) {
        const ClosingOutcome outcome = co_await m_state->addProduct(*chosen);
        if (!alive)
            co_return;
        stocklook::tell(this, outcome.message, outcome.ok);
    }
    // Also reached when nothing was chosen, which is how the dialog's scan button leads back to
    // scanning.
    focusScanner();
}

// Asks for a new count for the line at this index and hands the text to the state. The index is
// checked against the current list first, since it comes from a card drawn earlier.
QCoro::Task<void> StockAdjustmentFormScreen::editCount(int index)
{
    const QPointer<StockAdjustmentFormScreen> alive(this);
    const StockAdjustment *shown = m_state->adjustment();
    if (m_state->isConfirmed() || !shown || index < 0 || index >= shown->items.size())
        co_return;
    // A copy, not a reference: the list may change while the dialog is open, and the product id is
    // still needed for the comparison afterwards.
    const StockAdjustmentItem line = shown->items.at(index);
    const std::optional<QString> text
        = co_await core::askDialog(new AdjustmentCountDialog(line, m_state->isWeight(line), this));
    if (!alive)
        co_return;
    // The dialog was open over this sheet's lines: a line that moved meanwhile is not overwritten.
    const StockAdjustment *now = m_state->adjustment();
    if (text && now && index < now->items.size() && now->items.at(index).productId == line.productId)
        m_state->saveCount(index, *text);
    focusScanner();
}

QCoro::Task<void> StockAdjustmentFormScreen::deleteLine(int index)
{
    const QPointer<StockAdjustmentFormScreen> alive(this);
    const questionkit::Question question = questionkit::confirmDelete(
        QStringLiteral("adjustmentLineDeleteQuestion"), QStringLiteral("ต้องการลบรายการนี้หรือไม่?"));
    const bool yes = co_await questionkit::ask(this, question);
    if (alive && yes)
        m_state->removeLine(index);
}

// Saving needs no confirmation, so no question is passed. This is not a coroutine itself; it
// returns the helper's task to the caller.
QCoro::Task<void> StockAdjustmentFormScreen::saveAdjustment()
{
    return stocklook::askThenAct(this, std::nullopt, [this] { return m_state->save(); });
}

// Checks the lines before asking, so the user is not made to confirm a sheet that would then be
// refused; a refusal is shown as a message and ends here.
QCoro::Task<void> StockAdjustmentFormScreen::confirmAdjustment()
{
    if (m_state->isBusy())
        co_return;
    if (const auto refused = m_state->checkLines()) {
        stocklook::tell(this, refused->message, false);
        co_return;
    }
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("adjustmentConfirmQuestion"), QStringLiteral("ยืนยันการนับสต็อก"),
            QStringLiteral("เมื่อยืนยันแล้วจะไม่สามารถแก้ไขได้ และจะทำการปรับสต็อกตามจำนวนที่นับได้\n\nต้องการยืนยันหรือไม่?"),
            QStringLiteral("ยืนยัน"));
    question.confirmVariant = QStringLiteral("success");
    // Held in a local of this coroutine, so the callable lives on until the awaited task has
    // finished.
    const std::function<QCoro::Task<ClosingOutcome>()> confirm = [this] { return m_state->confirm(); };
    co_await stocklook::askThenAct(this, std::move(question), confirm);
}

// Asks before removing the whole document. A press that arrives while the state is busy is
// ignored, in addition to the button being disabled then.
QCoro::Task<void> StockAdjustmentFormScreen::deleteAdjustment()
{
    if (m_state->isBusy())
        co_return;
    const std::function<QCoro::Task<ClosingOutcome>()> remove = [this] { return m_state->remove(); };
    co_await stocklook::askThenAct(this,
        questionkit::confirmDelete(QStringLiteral("adjustmentDeleteQuestion"), QStringLiteral("ต้องการลบเอกสารนี้หรือไม่?")),
        remove);
}

// Closes the page at once if the state allows it; otherwise the user must first agree to lose the
// unsaved changes. Answering no leaves the sheet as it is.
QCoro::Task<void> StockAdjustmentFormScreen::leave()
{
    const QPointer<StockAdjustmentFormScreen> alive(this);
    if (!m_state->leavesAtOnce()) {
        const questionkit::Question question = questionkit::confirmQuestion(QStringLiteral("adjustmentLeaveQuestion"),
            QStringLiteral("มีการเปลี่ยนแปลงที่ยังไม่ได้บันทึก"), QStringLiteral("คุณต้องการออกโดยไม่บันทึกการเปลี่ยนแปลงหรือไม่?"),
            QStringLiteral("ออกโดยไม่บันทึก"));
        const bool yes = co_await questionkit::ask(this, question);
        // Tests for the screen before the answer: if it went away while the question was open,
        // there is no page left to close.
        if (!alive || !yes)
            co_return;
    }
    stocklook::closePage(this);
}
