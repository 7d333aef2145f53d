/*
 * Shows the pin positions as a grid of painted cards and fills or clears a position when its card
 * is tapped. The search field and the switch write into PinManagementState, and its changed signal
 * leads to refresh(), which copies the counter, the face and the filtered pins into the widgets.
 * The geometry takes a separate path: resize events call layOutGrid(), which sets the grid size
 * and the delegate's card size together. A tap starts a coroutine that asks the user, calls the
 * state and reports success, checking after each wait that the screen still exists.
 */
#include "screens/pins/product_pin_management_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/dialog_answer.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/pins/product_pin_provider.h"
#include "providers/product_groups/product_group_provider.h"
#include "providers/products/product_provider.h"
#include "screens/pins/pin_item_picker.h"
#include "theme/app_theme.h"
#include "utils/number_format.h"
#include "widgets/app_drawer.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/record_list_model.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ProductPinManagementScreen");
constexpr int kCellSpacing = 8;
constexpr double kCellAspect = 1.2; // cells are this many times as wide as tall
constexpr int kPinIconPx = 18;
constexpr int kPinBadgeHeight = 20;
// The model hands out a whole ProductPin under this role, so the delegate reads one value instead
// of a role per field.
enum PinRole { PinRecordRole = Qt::UserRole + 1 };

// The colours and icon of one kind of card. The badge colour also paints the icon and the price,
// and `raised` adds the shadow.
struct CardLook
{
    QRgb card;
    QRgb badge;
    QString icon;
    bool raised;
};

// The product kind leaves the switch for the last return. There is no default label, so a compiler
// that checks enum switches can point out a kind added later.
CardLook lookOf(PinManagementState::CardKind kind)
{
    switch (kind) {
    case PinManagementState::CardKind::empty:
        return { AppTheme::kSurfaceMuted, AppTheme::kTextHint, QStringLiteral("add_circle_outline"), false };
    case PinManagementState::CardKind::group:
        return { AppTheme::kSurfaceSunken, AppTheme::kTextMedium, QStringLiteral("category"), true };
    case PinManagementState::CardKind::product:
        break;
    }
    return { AppTheme::kPrimaryTint, AppTheme::kPrimary, QStringLiteral("push_pin"), true };
}

// `text` in at most `most` (one or two) lines of `width`, the last cut with an ellipsis.
QStringList nameLines(const QString &text, const QFont &font, int width, int most)
{
    if (most < 2)
        return { QFontMetrics(font).elidedText(text, Qt::ElideRight, width) };
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    // Each pass asks the layout for one more line, broken at word ends where possible. A name that
    // fits the width gives a single entry, because the next createLine() is no longer valid.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 2; line = layout.createLine()) {
        // The width decides how much text the line takes, so it has to be set before the line's
        // length is read or the next line is created.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes the whole remainder of the text, not just what the layout
            // would put there. Text that would run on to a third line therefore shows up as an
            // ellipsis.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // The space at which the line was broken still belongs to it and is trimmed off.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Draws one position as a card: the "#" badge and the kind's icon on top, then the item's name in
// bold (two lines at most) and its price, or "ว่าง" for an empty position.
class PinCardDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Called by layOutGrid() just before it changes the grid size. The size is that of the card
    // alone, without the spacing between cells.
    void setCell(QSize cell) { m_cell = cell; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ProductPin pin = index.data(PinRecordRole).value<ProductPin>();
        const CardLook look = lookOf(PinManagementState::kindOf(pin));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the shadow: the card ends 4 pixels above the cell's bottom and
        // the shadow lies 2 pixels lower, so it still ends 2 pixels inside the cell.
        const QRectF card = QRectF(option.rect).adjusted(2, 2, -2, -4);
        // The shadow is painted first and the card covers most of it, which leaves a faint edge
        // below (alpha 40 of 255).
        if (look.raised) {
            QColor shadow(AppTheme::kShadow);
            shadow.setAlpha(40);
            painter->setPen(Qt::NoPen);
            painter->setBrush(shadow);
            painter->drawRoundedRect(card.translated(0, 2), AppTheme::kControlRadius, AppTheme::kControlRadius);
        }
        painter->setPen(QColor(AppTheme::kDivider));
        painter->setBrush(QColor(look.card));
        painter->drawRoundedRect(card, AppTheme::kControlRadius, AppTheme::kControlRadius);

        const QRect area = card.toRect().adjusted(AppTheme::kGap, AppTheme::kGap, -AppTheme::kGap, -AppTheme::kGap);
        QFont small = option.font;
        small.setPixelSize(AppTheme::kSmallPx);
        small.setBold(true);
        const QString number = QStringLiteral("#") + QString::number(pin.id);
        const QFontMetrics smallMetrics(small);
        // The badge grows with the number: a text 20 pixels wide gets a badge of 32, 6 on each
        // side. The corner radius of 10 is half the height of 20, which makes the ends round.
        const QRect badge(area.left(), area.top(), smallMetrics.horizontalAdvance(number) + 12, kPinBadgeHeight);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(look.badge));
        painter->drawRoundedRect(badge, 10, 10);
        painter->setFont(small);
        painter->setPen(QColor(AppTheme::kOnPrimary));
        painter->drawText(badge, Qt::AlignCenter, number);
        painter->drawPixmap(area.right() - kPinIconPx, area.top() + 1,
            CustomIcons::materialIcon(look.icon, kPinIconPx, QColor(look.badge)));

        const QRect rest(area.left(), badge.bottom() + AppTheme::kGapSmall, area.width(),
            area.bottom() - badge.bottom() - AppTheme::kGapSmall);
        // Goes by productId, the same field tapped() decides by, so a card that reads as empty is
        // also one that opens the picker.
        if (!pin.productId) {
            QFont quiet = option.font;
            painter->setFont(quiet);
            painter->setPen(QColor(AppTheme::kTextHint));
            painter->drawText(rest, Qt::AlignCenter, QStringLiteral("ว่าง"));
        } else {
            QFont bold = option.font;
            bold.setBold(true);
            const QFontMetrics boldMetrics(bold);
            painter->setFont(bold);
            painter->setPen(QColor(AppTheme::kText));
            QFont price = option.font;
            price.setPixelSize(AppTheme::kSmallPx);
            // The price keeps its line: a name gets a second line only where both fit above it.
            const int priceHeight = pin.productPrice ? QFontMetrics(price).height() : 0;
            // With a bold line of 17 pixels and a price line of 14, a room of 50 leaves 36, enough
            // for two lines (34). A room of 46 leaves 32, so the name is cut to one. A pin without
            // a price gives the whole room to the name.
            const int most = rest.height() - priceHeight >= 2 * boldMetrics.height() ? 2 : 1;
            int top = rest.top();
            for (const QString &line : nameLines(pin.productName.value_or(QString()), bold, rest.width(), most)) {
                painter->drawText(
                    QRect(rest.left(), top, rest.width(), boldMetrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
                // The top moves on with each line drawn, so the price follows directly under the
                // name whether that took one line or two.
                top += boldMetrics.height();
            }
            if (pin.productPrice) {
                painter->setFont(price);
                painter->setPen(QColor(look.badge));
                painter->drawText(QRect(rest.left(), top, rest.width(), rest.bottom() - top),
                    Qt::AlignLeft | Qt::AlignTop, QStringLiteral("฿") + numfmt::formatGrouped(*pin.productPrice, 2));
            }
        }
        painter->restore();
    }

    // The same size for each index, which is what the grid's uniform item sizes require.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_cell; }

private:
    // In force only until the first layOutGrid() sets a measured size.
    QSize m_cell { 120, 100 };
};

} // namespace

// The shown positions, one cell each.
class ProductPinManagementScreen::PinModel final : public RecordListModel<ProductPin>
{
public:
    using RecordListModel<ProductPin>::RecordListModel;

protected:
    // The card is painted and has no child widgets, so its name and its "#" number are also given
    // as plain roles that other readers of the model can use. A position without a name gives an
    // empty string.
    QVariant dataOf(const ProductPin &pin, int role) const override
    {
        if (role == PinRecordRole)
            return QVariant::fromValue(pin);
        if (role == Qt::DisplayRole)
            return pin.productName.value_or(QString());
        if (role == Qt::AccessibleTextRole)
            return QString(QStringLiteral("#") + QString::number(pin.id));
        return {};
    }
};

ProductPinManagementScreen::ProductPinManagementScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<ProductPinProvider>(), scope.get<ProductProvider>(), scope.get<ProductGroupProvider>())
{
    setObjectName(kOwner);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scaffold = new PageScaffold(QStringLiteral("จัดการปักหมุดสินค้า"), PageScaffold::Options { false, false }, this);
    outer->addWidget(scaffold);
    QToolButton *menu = scaffold->addLeadingAction(QStringLiteral("apps"), QStringLiteral("เมนูทั้งหมด"), 100);
    menu->setObjectName(QStringLiteral("pinMenuButton"));
    connect(menu, &QToolButton::clicked, this, [this] { FullScreenMenuOverlay::show(this); });
    m_counter = new QLabel(scaffold);
    m_counter->setObjectName(QStringLiteral("pinCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(m_counter, QStringLiteral("strong"));
    scaffold->addActionWidget(m_counter);
    auto *drawer = new AppDrawer(this);
    QToolButton *drawerButton = scaffold->addAction(QStringLiteral("menu"), QStringLiteral("เมนู"));
    connect(drawerButton, &QToolButton::clicked, drawer, &AppDrawer::openDrawer);

    auto *filters = new QFrame(scaffold->body());
    AppTheme::setVariant(filters, QStringLiteral("card"));
    auto *filterRow = new QHBoxLayout(filters);
    m_search = new QLineEdit(filters);
    m_search->setObjectName(QStringLiteral("pinSearch"));
    m_search->setPlaceholderText(QStringLiteral("ค้นหาตำแหน่งหรือชื่อสินค้า..."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, &m_state, &PinManagementState::setSearchText);
    filterRow->addWidget(m_search, 1);
    m_onlyFilled = new QCheckBox(QStringLiteral("แสดงเฉพาะที่มีสินค้า"), filters);
    m_onlyFilled->setObjectName(QStringLiteral("pinOnlyFilled"));
    connect(m_onlyFilled, &QCheckBox::toggled, &m_state, &PinManagementState::setOnlyFilled);
    filterRow->addWidget(m_onlyFilled);
    scaffold->bodyLayout()->addWidget(filters);

    m_model = new PinModel(this);
    m_grid = new QListView(scaffold->body());
    m_grid->setObjectName(QStringLiteral("pinGrid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new PinCardDelegate(m_grid));
    m_grid->setViewMode(QListView::IconMode);
    // Icon mode lets the user drag items about by default; Static keeps each card at its place in
    // the grid.
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->viewport()->setAutoFillBackground(false);
    connect(m_grid, &QListView::clicked, this, &ProductPinManagementScreen::tapped);
    // The viewport can change size while the screen does not, so its resize events are watched as
    // well as the screen's own.
    m_grid->viewport()->installEventFilter(this);
    // Has to be made before the first refresh(), which writes through m_faces. The callback starts
    // the same load again as the first one below.
    m_faces = std::make_unique<listpage::StateFaces>(listpage::addStateFaces(scaffold, m_grid,
        listpage::StateTexts { QStringLiteral("pin"), QStringLiteral("เกิดข้อผิดพลาด"), QStringLiteral("ลองอีกครั้ง"),
            QStringLiteral("push_pin"), QString() },
        this, [this] { core::runDetached(m_state.loadData(), kOwner); }));

    connect(&m_state, &PinManagementState::changed, this, &ProductPinManagementScreen::refresh);
    refresh();
    // The load is queued rather than started here, after refresh() has already put the state's
    // present face on the screen.
    core::afterFrame(this, [this] { core::runDetached(m_state.loadData(), kOwner); });
}

// Defined here because the header only declares StateFaces, and the unique_ptr needs the full type
// to delete it.
ProductPinManagementScreen::~ProductPinManagementScreen() = default;

// Reads everything anew from the state and keeps nothing of its own, so it can be called at any
// time once the constructor has made the widgets.
void ProductPinManagementScreen::refresh()
{
    using Face = PinManagementState::Face;
    const Face face = m_state.face();
    m_counter->setText(m_state.counterText());
    m_faces->emptyText->setText(m_state.emptyText());
    // The error text is passed on only in the failed face; in the others the faces get no error at
    // all, whatever the state still holds.
    const std::optional<QString> error
        = face == Face::failed ? std::optional<QString>(m_state.errorText()) : std::nullopt;
    m_faces->show(face == Face::loading, error, face == Face::empty);
    m_model->setRecords(m_state.filteredPins());
}

void ProductPinManagementScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutGrid();
}

// Only listens: the base class's answer is returned, so the viewport still handles its own resize.
bool ProductPinManagementScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        layOutGrid();
    return QWidget::eventFilter(watched, event);
}

void ProductPinManagementScreen::layOutGrid()
{
    // Chosen by the width of the whole window, while the cells below share out the width of the
    // grid.
    m_columns = PinManagementState::columnsFor(window()->width());
    // The scroll bar's room is kept free, so that its coming and going does not change the cells.
    const int free = m_grid->width() - m_grid->verticalScrollBar()->sizeHint().width() - 2;
    // A grid 1016 wide with a scroll bar of 14 leaves 1000, so four columns get 250 each. The
    // lower bound of 32 keeps a cell usable while the grid has hardly any width yet.
    const int width = std::max(kCellSpacing * 4, free / m_columns);
    // The height follows from the width, the fonts and constants, so an equal width is taken as
    // nothing to do. This also ends the round when a new grid size causes another resize of the
    // viewport.
    if (m_grid->gridSize().width() == width)
        return;
    // Tall enough for the badge, a two-line name and the price under it, whatever the width.
    QFont bold = m_grid->font();
    bold.setBold(true);
    QFont small = m_grid->font();
    small.setPixelSize(AppTheme::kSmallPx);
    // Adds up what paint() uses from top to bottom: badge, gap, two name lines and the price line,
    // with the padding above and below. The spacing is included because it is taken off again for
    // the card, and the 6 covers the card's insets of 2 above and 4 below.
    const int content = kPinBadgeHeight + AppTheme::kGapSmall + 2 * QFontMetrics(bold).height()
        + QFontMetrics(small).height() + 2 * AppTheme::kGap + kCellSpacing + 6;
    // A width of 250 gives a height of 208, unless the content needs more. On narrow cells the
    // content wins and the aspect is given up.
    const QSize cell(width, std::max(int(width / kCellAspect), content));
    // The delegate gets the cell less 8 pixels each way, which shows as the gap between cards: 250
    // by 208 becomes 242 by 200. The cast holds because the constructor installed this very
    // delegate. The size is set first so that the new layout already reads it.
    static_cast<PinCardDelegate *>(m_grid->itemDelegate())->setCell(cell - QSize(kCellSpacing, kCellSpacing));
    m_grid->setGridSize(cell);
}

void ProductPinManagementScreen::tapped(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return;
    // A copy, since a refresh may replace the model's records while the question is open.
    const ProductPin pin = m_model->at(index.row());
    if (pin.productId)
        core::runDetached(showUnpinConfirmDialog(pin), kOwner);
    else
        core::runDetached(showPinProductDialog(pin.id), kOwner);
}

QCoro::Task<void> ProductPinManagementScreen::showPinProductDialog(qint64 position)
{
    // The screen can be deleted while the coroutine waits. The pointer then turns null, and it is
    // checked before `this` or m_state is touched again.
    const QPointer<ProductPinManagementScreen> alive(this);
    // The offer is taken once, when the picker opens; the picker works on its own copy until it
    // closes.
    auto *picker = new PinItemPicker(position, m_state.offer(), window());
    const std::optional<PinItemPicker::Answer> chosen = co_await core::askDialog(picker);
    // Stops both when the screen is gone and when the picker was closed without a choice. Only
    // after this is m_state, a member of the screen, used again.
    if (!alive || !chosen)
        co_return;
    const Outcome outcome = co_await m_state.pin(position, chosen->first, chosen->second);
    if (alive && outcome.ok)
        core::showSnack(this, outcome.message, core::SnackKind::Success);
}

// The pin comes by value so that the coroutine owns it across its waits; a reference to the local
// in tapped() would be dead after the first one.
QCoro::Task<void> ProductPinManagementScreen::showUnpinConfirmDialog(ProductPin pin)
{
    const QPointer<ProductPinManagementScreen> alive(this);
    questionkit::Question question;
    question.objectName = QStringLiteral("pinUnpinQuestion");
    question.title = QStringLiteral("ยกเลิกการปักหมุด");
    question.text = PinManagementState::unpinQuestion(pin);
    question.cancelLabel = QStringLiteral("ยกเลิก");
    question.confirmLabel = QStringLiteral("ยกเลิกการปักหมุด");
    const bool confirmed = co_await questionkit::ask(this, question);
    if (!alive || !confirmed)
        co_return;
    const Outcome outcome = co_await m_state.unpin(pin.id);
    // The screen is checked again because the unpin call was a second wait.
    if (alive && outcome.ok)
        core::showSnack(this, outcome.message, core::SnackKind::Success);
}
