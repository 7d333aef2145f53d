/*
 * Builds one scrolling column of three cards and a print button, and ties it to a SerialLabelState
 * that the screen creates as its own child. What the user types or picks goes to the state through
 * its setters; the state's changed signal then brings the results back through redraw(), which
 * fills labels, errors, preview and button. The search text is also written back from the state,
 * while the prefix and number fields only send. The match list floats above the page instead of
 * sitting in the column, so showMatches() has to place it again after a scroll or a resize.
 */
#include "screens/labels/serial_barcode_print_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/labels/serial_label_state.h"
#include "providers/labels/serial_product_matches.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/detail_kit.h"
#include "widgets/full_menu_button.h"
#include "widgets/page_scaffold.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

// Height of a match row in pixels. paint() divides it into two text lines, and showMatches() gets
// it back through sizeHintForRow(), so the height of the floating list follows from it as well.
constexpr int kMatchRowHeight = 52;

// A match: a box icon, the product's name and, under it, its barcode line when it has one.
class SerialMatchDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole row without calling the base class, so the look of hover and selection is
    // decided here. The background is filled first because it would cover whatever was drawn
    // before it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view may paint many rows with the same painter; the font and pen set below would
        // carry over into the next row without this save and the restore at the end.
        painter->save();
        // Hover, selection and focus share one tint, so a row reached with the arrow keys is
        // marked like one under the mouse.
        const bool lit = option.state.testAnyFlags(QStyle::State_MouseOver | QStyle::State_Selected)
            || (option.state.testFlag(QStyle::State_HasFocus));
        painter->fillRect(option.rect, QColor(lit ? AppTheme::kPrimaryTint : AppTheme::kSurface));
        const QRect area = option.rect.adjusted(AppTheme::kGapMedium, AppTheme::kGapSmall, -AppTheme::kGap, 0);
        painter->drawPixmap(area.left(), option.rect.center().y() - AppTheme::kIconSize / 2,
            CustomIcons::materialIcon(QStringLiteral("inventory_2"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
        const int left = area.left() + AppTheme::kIconSize + AppTheme::kGapMedium;
        // The text gets what remains to the right of the icon; both lines are cut to this width
        // with an ellipsis.
        const int width = area.right() - left;
        const QString barcode = index.data(SerialProductMatches::BarcodeLineRole).toString();
        // With g for kGapSmall, (52 - 2g) / 2 leaves 26 - g pixels a line: the name starts g below
        // the top of the row and the second line ends g above its bottom.
        const int line = (option.rect.height() - 2 * AppTheme::kGapSmall) / 2;
        painter->setPen(QColor(AppTheme::kText));
        // Without a barcode the name gets a rectangle two lines high, and vertical centring puts
        // it in the middle of the row; with one it keeps to the upper line.
        painter->drawText(QRect(left, area.top(), width, barcode.isEmpty() ? 2 * line : line),
            Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
        if (!barcode.isEmpty()) {
            QFont small = option.font;
            small.setPixelSize(AppTheme::kSmallPx);
            painter->setFont(small);
            painter->setPen(QColor(AppTheme::kTextSecondary));
            // Measured with the metrics of the small font it is drawn in; those of option.font
            // would cut the text at the wrong place.
            painter->drawText(QRect(left, area.top() + line, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(barcode, Qt::ElideRight, width));
        }
        painter->restore();
    }

    // Rows with and without a barcode line get the same height, which setUniformItemSizes(true) on
    // the list relies on.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kMatchRowHeight);
    }
};

constexpr int kMatchListWidth = 400;
constexpr int kMatchListHeight = 200;
// Serves both as the object name of the screen and as the name passed along with each coroutine
// started here.
const QString kOwner = QStringLiteral("SerialBarcodePrintScreen");

QLabel *fieldCaption(const QString &text, QWidget *parent)
{
    return detailkit::line(text, QStringLiteral("fieldLabel"), parent);
}

} // namespace

// The order matters: the builders read from m_state and connect to it, so it is created first, and
// redraw() touches widgets from all three cards and the print button, so it can run only after
// they are all built.
SerialBarcodePrintScreen::SerialBarcodePrintScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(new SerialLabelState(scope.get<LabelPrinterProvider>(), this))
{
    setObjectName(kOwner);
    PageScaffold *scaffold
        = PageScaffold::fill(this, QStringLiteral("พิมพ์บาร์โค้ด Serial Number"), PageScaffold::Options { false, false });
    fullmenu::addLeadingMenuButton(scaffold, this, QStringLiteral("serialMenuButton"));

    const PageScaffold::Column formColumn = scaffold->addScrollingColumn(1);
    QScrollArea *scroll = formColumn.scroll;
    scroll->setObjectName(QStringLiteral("serialBody"));
    QWidget *column = formColumn.content;
    QVBoxLayout *layout = formColumn.layout;
    layout->addWidget(_buildProductSelector(column));
    layout->addWidget(_buildSerialNumberForm(column));
    layout->addWidget(_buildPreview(column));
    m_print = settingsui::wideButton(
        QStringLiteral("พิมพ์"), QStringLiteral("print"), column, QStringLiteral("serialPrintButton"));
    // A click handler cannot await a coroutine, so the print run is started detached. What the
    // page shows of it comes back through the changed and message signals.
    connect(
        m_print, &QPushButton::clicked, this, [this] { core::runDetached(m_state->_printSerialBarcodes(), kOwner); });
    layout->addWidget(m_print);
    layout->addStretch(1);
    // The list lies outside the scroll area and would stay behind when the field moves, so an open
    // list is placed again at each scroll step. The visibility test keeps scrolling from opening a
    // closed list.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_matchList->isVisible())
            showMatches();
    });

    connect(m_state, &core::ChangeNotifier::changed, this, &SerialBarcodePrintScreen::redraw);
    connect(m_state, &SerialLabelState::message, this, [this](const QString &text, bool success) {
        core::showSnack(this, text, success ? Kind::Success : Kind::Error, 3000);
    });
    // The changed signal is already connected, so whatever open() reports reaches the widgets; the
    // explicit redraw() gives the page its first content even if nothing is reported.
    m_state->open();
    redraw();
    core::runDetached(m_state->_loadPrinterSettings(), kOwner);
}

SerialBarcodePrintScreen::~SerialBarcodePrintScreen() = default;

// Besides the card with the search row and the chosen product, this creates m_matchList, which the
// scroll handler, eventFilter() and showMatches() all use.
QWidget *SerialBarcodePrintScreen::_buildProductSelector(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card = settingsui::makeCard(parent, layout, QStringLiteral("serialProductCard"));
    layout->addWidget(detailkit::line(QStringLiteral("1. เลือกสินค้า"), QStringLiteral("subtitle"), card));
    layout->addWidget(fieldCaption(QStringLiteral("ค้นหาสินค้า (ชื่อหรือบาร์โค้ด)"), card));
    auto *row = new QHBoxLayout;
    m_search = new QLineEdit(card);
    m_search->setObjectName(QStringLiteral("serialSearchField"));
    m_search->setPlaceholderText(QStringLiteral("พิมพ์เพื่อค้นหา..."));
    m_search->addAction(QIcon(CustomIcons::materialIcon(
                            QStringLiteral("search"), AppTheme::kIconSize, QColor(AppTheme::kTextSecondary))),
        QLineEdit::LeadingPosition);
    // eventFilter() uses m_matchList, which is created further down, so the field must not take
    // the focus before this method is done.
    m_search->installEventFilter(this);
    row->addWidget(m_search, 1);
    m_clear = new QToolButton(card);
    m_clear->setObjectName(QStringLiteral("serialSearchClear"));
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setToolTip(QStringLiteral("ล้าง"));
    m_clear->setMinimumSize(AppTheme::kControlHeight, AppTheme::kControlHeight);
    row->addWidget(m_clear);
    layout->addLayout(row);
    // textEdited fires for the user's input but not for setText(), so redraw() can write the
    // search text back without starting a new search. The state is told first because
    // showMatches() reads the number of matches.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state->setSearchText(text);
        showMatches();
    });
    // No widget is touched here: the search text, this button's visibility and the product box
    // follow from the state at the next redraw().
    connect(m_clear, &QToolButton::clicked, this, [this] { m_state->clearProduct(); });
    m_productError = settingsui::fieldMessage(card, QStringLiteral("serialProductError"));
    layout->addWidget(m_productError);

    // The matches float over the page under the field (a child of the screen, outside the layout).
    m_matchList = new QListView(this);
    m_matchList->setObjectName(QStringLiteral("serialMatchList"));
    // setModel() takes no ownership; the model is reached through m_state, which is created before
    // the view.
    m_matchList->setModel(&m_state->matches());
    m_matchList->setUniformItemSizes(true);
    m_matchList->setItemDelegate(new SerialMatchDelegate(m_matchList));
    m_matchList->setMouseTracking(true);
    AppTheme::setRaised(m_matchList, true);
    m_matchList->hide();
    connect(m_matchList, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_state->selectProduct(m_state->matches().productAt(index.row()));
        m_matchList->hide();
    });

    m_productBox = new QFrame(card);
    m_productBox->setObjectName(QStringLiteral("serialProductBox"));
    AppTheme::setVariant(m_productBox, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *box = new QVBoxLayout(m_productBox);
    m_productName = detailkit::line(QString(), QStringLiteral("strong"), m_productBox);
    m_productBarcode = detailkit::line(QString(), QStringLiteral("muted"), m_productBox);
    m_productPrice = detailkit::line(QString(), QStringLiteral("muted"), m_productBox);
    box->addWidget(m_productName);
    box->addWidget(m_productBarcode);
    box->addWidget(m_productPrice);
    layout->addWidget(m_productBox);
    return card;
}

// Adds a caption, a digits-only field and its error line to the given column. The field is
// returned and the error label is handed back through the reference, so one call sets both m_start
// and m_startError, for instance.
QLineEdit *SerialBarcodePrintScreen::numberField(
    QWidget *parent, QVBoxLayout *column, const QString &label, const QString &name, QLabel *&error)
{
    column->addWidget(fieldCaption(label, parent));
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    // The pattern accepts empty text, so the field can be cleared, but no sign, space, letter or
    // Thai digit. It does not limit how many digits are typed; complaints about the value come
    // from the state's field errors.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(field);
    // The name is derived from the field's: "serialStartField" gives "serialStartFieldError".
    error = settingsui::fieldMessage(parent, name + QStringLiteral("Error"));
    column->addWidget(error);
    // The three columns stand side by side. The stretch takes the spare height, so a field stays
    // at the top when a neighbour shows an error and grows taller.
    column->addStretch(1);
    return field;
}

QWidget *SerialBarcodePrintScreen::_buildSerialNumberForm(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *card = settingsui::makeCard(parent, layout, QStringLiteral("serialFormCard"));
    layout->addWidget(detailkit::line(QStringLiteral("2. ตั้งค่า Serial Number"), QStringLiteral("subtitle"), card));
    layout->addWidget(fieldCaption(QStringLiteral("Prefix (ไม่เกิน 15 ตัวอักษร)"), card));
    m_prefix = new QLineEdit(card);
    m_prefix->setObjectName(QStringLiteral("serialPrefixField"));
    // The same constant feeds the counter in redraw(), so the limit on typing and the limit shown
    // stay equal.
    m_prefix->setMaxLength(int(SerialLabelState::kMaxPrefix));
    layout->addWidget(m_prefix);
    auto *prefixNotes = new QHBoxLayout;
    prefixNotes->addWidget(detailkit::line(QStringLiteral("ตัวอย่าง: 20260450"), QStringLiteral("hint"), card), 1);
    m_prefixCounter = detailkit::line(QString(), QStringLiteral("hint"), card);
    m_prefixCounter->setObjectName(QStringLiteral("serialPrefixCounter"));
    prefixNotes->addWidget(m_prefixCounter);
    layout->addLayout(prefixNotes);
    m_prefixError = settingsui::fieldMessage(card, QStringLiteral("serialPrefixFieldError"));
    layout->addWidget(m_prefixError);

    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::kGap);
    auto *startColumn = new QVBoxLayout;
    auto *endColumn = new QVBoxLayout;
    auto *lengthColumn = new QVBoxLayout;
    m_start = numberField(card, startColumn, QStringLiteral("เริ่มต้น"), QStringLiteral("serialStartField"), m_startError);
    m_end = numberField(card, endColumn, QStringLiteral("สิ้นสุด"), QStringLiteral("serialEndField"), m_endError);
    m_length = numberField(
        card, lengthColumn, QStringLiteral("ความยาว (หลัก)"), QStringLiteral("serialLengthField"), m_lengthError);
    // Set before textChanged is connected below, so the starting length is not sent back to the
    // state as an edit.
    m_length->setText(m_state->lengthText());
    row->addLayout(startColumn, 1);
    row->addLayout(endColumn, 1);
    row->addLayout(lengthColumn, 1);
    layout->addLayout(row);

    // textChanged also fires for setText(), unlike the textEdited used by the search. That causes
    // no loop because redraw() does not write to these four fields; a change that does so would
    // send the text back to the state.
    connect(m_prefix, &QLineEdit::textChanged, m_state, &SerialLabelState::setPrefix);
    connect(m_start, &QLineEdit::textChanged, m_state, &SerialLabelState::setStartText);
    connect(m_end, &QLineEdit::textChanged, m_state, &SerialLabelState::setEndText);
    connect(m_length, &QLineEdit::textChanged, m_state, &SerialLabelState::setLengthText);
    return card;
}

QWidget *SerialBarcodePrintScreen::_buildPreview(QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    auto *card = settingsui::makeCard(parent, layout, QStringLiteral("serialPreviewCard"));
    m_previewCard = card;
    m_previewTitle = detailkit::line(QString(), QStringLiteral("subtitle"), card);
    m_previewTitle->setObjectName(QStringLiteral("serialPreviewTitle"));
    layout->addWidget(m_previewTitle);
    // The rows are created once and kept; redraw() gives them text or hides them, so no label is
    // added or deleted later.
    for (int i = 0; i < SerialLabelState::kPreviewCount; ++i) {
        QLabel *rowLabel = detailkit::line(QString(), QStringLiteral("code"), card);
        rowLabel->setObjectName(QStringLiteral("serialPreviewRow%1").arg(i));
        m_previewRows.append(rowLabel);
        layout->addWidget(rowLabel);
    }
    m_more = detailkit::line(QString(), QStringLiteral("mutedItalic"), card);
    m_more->setObjectName(QStringLiteral("serialPreviewMore"));
    layout->addWidget(m_more);
    return card;
}

// Lets the match list be worked from the keyboard while the focus stays in the search field. A
// handled key returns true and does not reach the field; all other events go on to the base class.
bool SerialBarcodePrintScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search) {
        // When the field loses the focus, the list stays open if it has the focus itself or lies
        // under the mouse. Hiding it on the press would lose the click that is meant to select a
        // product.
        if (event->type() == QEvent::FocusIn)
            showMatches();
        else if (event->type() == QEvent::FocusOut && !m_matchList->hasFocus() && !m_matchList->underMouse())
            m_matchList->hide();
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const int rows = m_state->matches().rowCount();
            if ((key == Qt::Key_Down || key == Qt::Key_Up) && rows > 0) {
                // No current row counts as -1: Down then gives 0, and Up gives -2, which is
                // clamped to 0. With five rows, Down on row 4 stays on row 4.
                const int current = m_matchList->currentIndex().isValid() ? m_matchList->currentIndex().row() : -1;
                const int next = std::clamp(current + (key == Qt::Key_Down ? 1 : -1), 0, rows - 1);
                m_matchList->setCurrentIndex(m_state->matches().index(next));
                return true;
            }
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_matchList->isVisible() && rows > 0) {
                // Enter without a row marked by the arrows takes the first match.
                const int row = m_matchList->currentIndex().isValid() ? m_matchList->currentIndex().row() : 0;
                m_state->selectProduct(m_state->matches().productAt(row));
                m_matchList->hide();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Opens, places or closes the list, depending on whether the field has the focus and anything
// matches. It is called on typing, on focus, and for an open list on scroll and resize.
void SerialBarcodePrintScreen::showMatches()
{
    const int rows = m_state->matches().rowCount();
    const bool shown = m_search->hasFocus() && rows > 0;
    if (shown) {
        // At most 400 by 200 pixels, just under the field wherever the page has scrolled to.
        const int rowHeight = std::max(1, m_matchList->sizeHintForRow(0));
        const int frame = 2 * m_matchList->frameWidth();
        // Three rows need 3 * 52 = 156 pixels plus the frame; four would need 208, so the height
        // stops at 200 and the list scrolls.
        const QSize size(
            std::min(kMatchListWidth, m_search->width()), std::min(kMatchListHeight, rows * rowHeight + frame));
        // The field sits deep inside the scroll area while the list is a child of the screen, so
        // the field's lower left corner is converted to the screen's coordinates.
        m_matchList->setGeometry(QRect(m_search->mapTo(this, QPoint(0, m_search->height())), size));
        m_matchList->raise();
    }
    m_matchList->setVisible(shown);
}

// The list's width depends on the field's, so an open list is measured and placed again.
void SerialBarcodePrintScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_matchList->isVisible())
        showMatches();
}

// Copies the whole state into the widgets without tracking what changed, so it may run any number
// of times.
void SerialBarcodePrintScreen::redraw()
{
    const SerialLabelState &s = *m_state;
    // Equal text is not written again, since setText() moves the cursor to the end and would
    // disturb typing in the middle of a word.
    if (m_search->text() != s.searchText())
        m_search->setText(s.searchText());
    m_clear->setVisible(!s.searchText().isEmpty());
    settingsui::setFieldError(m_search, m_productError, s.productError());
    m_productBox->setVisible(s.selected().has_value());
    // Without a product the three lines keep their old texts, unseen because the box is hidden.
    if (const std::optional<Product> &p = s.selected()) {
        m_productName->setText(p->name);
        m_productBarcode->setText(
            QStringLiteral("บาร์โค้ด: ") + (p->barcode && !p->barcode->isEmpty() ? *p->barcode : QStringLiteral("ไม่มี")));
        m_productPrice->setText(QStringLiteral("ราคา: ฿") + numfmt::formatFixed(p->price, 2));
    }
    // The sample prefix 20260450 gives 8, then a slash and the limit.
    m_prefixCounter->setText(QString::number(s.prefix().size()) + u'/' + QString::number(SerialLabelState::kMaxPrefix));
    const SerialLabelState::FieldErrors &errors = s.fieldErrors();
    settingsui::setFieldError(m_prefix, m_prefixError, errors.prefix);
    settingsui::setFieldError(m_start, m_startError, errors.start);
    // One label serves two errors: the end field's own message goes first, and the range error
    // appears only when that is empty.
    settingsui::setFieldError(m_end, m_endError, errors.end.isEmpty() ? s.rangeError() : errors.end);
    settingsui::setFieldError(m_length, m_lengthError, errors.length);

    const quint64 count = s.run().count();
    // An empty run hides the title, the rows and the closing line together with their card.
    m_previewCard->setVisible(count >= 1);
    m_previewTitle->setText(
        QStringLiteral("ตัวอย่าง Serial Number (") + QString::number(count) + QStringLiteral(" label)"));
    const QStringList shown = s.previewNumbers();
    // With two numbers from the state, rows 0 and 1 get text and the rest are emptied and hidden.
    for (int i = 0; i < m_previewRows.size(); ++i) {
        m_previewRows[i]->setVisible(i < shown.size());
        m_previewRows[i]->setText(i < shown.size() ? shown[i] : QString());
    }
    m_more->setText(s.moreText());
    m_more->setVisible(!s.moreText().isEmpty());
    m_print->setText(s.printButtonText());
    m_print->setEnabled(s.canPrint());
}
