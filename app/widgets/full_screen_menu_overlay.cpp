/*
 * Lays a menu over the whole window: a scrim, and on it a panel with a header, the sections and a
 * grid of the chosen section's entries. rebuild() replaces the panel on a change of section, menu
 * context, translation or orientation, so what must outlast it, such as the selected section and
 * the strip's scroll offset, is kept in the overlay. Sections and entries go through the same role
 * filter. Choosing an entry closes the menu before the navigator is asked for the route, and
 * logging out runs as a detached coroutine that uses nothing of the menu itself.
 */
#include "widgets/full_screen_menu_overlay.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/shared/menu_section_memory.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace {

const core::Logger kLog { QStringLiteral("FullScreenMenuOverlay") };
const QString kLoginRoute = QStringLiteral("/login");

constexpr int kLandscapeInset = 32;
constexpr int kPortraitInset = 24;
constexpr int kPanelRadius = AppTheme::kPanelRadius;
constexpr int kCellMaxWidth = 150;
constexpr int kCellSpacing = 16;
constexpr double kCellAspect = 0.75; // width / height
constexpr int kCellPicture = 72;
constexpr int kStripHeight = 80;
constexpr int kStripButton = 60;
constexpr int kStripIcon = 28;

const QColor kFullMenuBlue(AppTheme::kPrimary);
const QColor kWhite(AppTheme::kOnPrimary);

// White at `alpha` (0..1), the fills of the section buttons on the blue gradient.
QColor whiteAt(double alpha)
{
    QColor colour(AppTheme::kOnPrimary);
    colour.setAlphaF(alpha);
    return colour;
}

// `alpha` runs from 0 to 255 here, unlike the 0 to 1 of whiteAt().
QColor shadowAt(int alpha)
{
    QColor colour(AppTheme::kShadow);
    colour.setAlpha(alpha);
    return colour;
}

// Made without a parent; the layout it is added to gives it one. It lets the mouse through, so a
// click on the icon reaches the button holding it.
QLabel *fullMenuIconLabel(const QString &icon, int px, const QColor &color)
{
    auto *label = new QLabel;
    label->setPixmap(CustomIcons::materialIcon(icon, px, color));
    label->setFixedSize(px, px);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A button whose look is its child layout; checked buttons get a rounded fill.
class FillButton final : public QAbstractButton
{
public:
    FillButton(QColor checkedFill, QColor hoverFill, int radius)
        : m_checkedFill(checkedFill)
        , m_hoverFill(hoverFill)
        , m_radius(radius)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Asks for a repaint when the mouse enters or leaves, which the hover fill in paintEvent()
        // depends on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Stays invalid for a button neither checked nor hovered, and then nothing is painted.
        // Checked wins over hovered.
        QColor fill;
        if (isChecked())
            fill = m_checkedFill;
        else if (underMouse())
            fill = m_hoverFill;
        if (!fill.isValid())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
    // A checked button stays checked; the menu decides what is selected.
    void nextCheckState() override { }

private:
    QColor m_checkedFill;
    QColor m_hoverFill;
    int m_radius;
};

// One entry of the grid: a white card with the picture and up to two lines of label.
class MenuCell final : public QAbstractButton
{
public:
    explicit MenuCell(const MenuItem &item)
        : m_item(item)
    {
        setObjectName(QStringLiteral("menu_item_") + item.titleKey);
        setProperty("route", item.route);
        setText(TranslationExtension::tr(item.titleKey));
        setToolTip(text());
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // An entry's own picture wins over its icon name; only the icon is tinted blue.
        m_picture = item.iconAsset
            ? CustomIcons::getIcon(*item.iconAsset, kCellPicture)
            : CustomIcons::materialIcon(item.icon.value_or(QString()), kCellPicture, kFullMenuBlue);
        // The weight is set on the cell's own font, because paintEvent() and labelLines() both
        // measure with font() and have to agree.
        QFont labelFont = font();
        labelFont.setWeight(QFont::Medium);
        setFont(labelFont);
    }

    const MenuItem &item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bottom is drawn in by 2.5 against 1.5 elsewhere, so the shadow, moved down by 1.5,
        // still ends inside the cell.
        const QRectF card = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -2.5);
        // A soft shadow under the card.
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadowAt(18));
        painter.drawRoundedRect(card.translated(0, 1.5), AppTheme::kCardRadius, AppTheme::kCardRadius);
        painter.setBrush(QColor(underMouse() ? AppTheme::kPrimaryTint : AppTheme::kSurface));
        painter.setPen(QPen(QColor(AppTheme::kPrimaryTintBorder), 1));
        painter.drawRoundedRect(card, AppTheme::kCardRadius, AppTheme::kCardRadius);

        const QFontMetrics metrics(font());
        const int textWidth = std::max(1, width() - 16);
        const QStringList lines = labelLines(textWidth);
        const int lineHeight = metrics.lineSpacing();
        // Picture, a gap of 10 and the label lines are centred as one block. In a cell 187 tall
        // with two lines of 20, the block is 72 + 10 + 40 = 122, so the picture starts at 32 and
        // the text at 114. A block too tall for its cell starts at 8 and runs over at the bottom.
        const int contentHeight = kCellPicture + 10 + int(lines.size()) * lineHeight;
        int y = std::max(8, (height() - contentHeight) / 2);
        painter.drawPixmap(QPoint((width() - kCellPicture) / 2, y), m_picture);
        y += kCellPicture + 10;
        painter.setPen(kFullMenuBlue);
        for (const QString &line : lines) {
            painter.drawText(QRect(8, y, textWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
            y += lineHeight;
        }
    }

private:
    // The label broken into at most two lines, the second cut with an ellipsis.
    QStringList labelLines(int width) const
    {
        QTextLayout layout(text(), font());
        QTextOption option;
        // Breaks between words where it can and inside a word otherwise, so a long word, or a
        // script written without spaces, still fits the width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (int i = 0; i < 2; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // Everything from this line's start to the end of the label. The second line elides
            // all of it, not only what the layout would have put there, so the ellipsis appears
            // whenever a third line would have been needed.
            const QString rest = text().mid(line.textStart());
            if (i == 1) {
                lines.append(QFontMetrics(font()).elidedText(rest.trimmed(), Qt::ElideRight, width));
                break;
            }
            lines.append(text().mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    }

    MenuItem m_item;
    QPixmap m_picture;
};

// The entries as a grid of cells at most kCellMaxWidth wide, as many columns as fit.
class MenuGrid final : public QWidget
{
public:
    // The height follows from the width, and both the size policy and hasHeightForWidth() have to
    // say so for layouts and scroll areas to ask for it.
    MenuGrid()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void addCell(MenuCell *cell)
    {
        // The grid has no layout: it becomes the cell's parent here and places it in
        // resizeEvent(), so cells are added before the grid is first sized.
        cell->setParent(this);
        m_cells.append(cell);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const Geometry g = geometryFor(layoutWidth(width));
        // Rounds up, so a part-filled last row counts: ten cells in four columns give (10 + 3) / 4
        // = 3 rows. With cells 187 tall the grid is 32 + 3 * 187 + 2 * 16 = 625 high. Without
        // cells only the outer spacing of 32 is left.
        const int rows = int((m_cells.size() + g.columns - 1) / g.columns);
        return 2 * kCellSpacing + rows * g.cellHeight + std::max(0, rows - 1) * kCellSpacing;
    }
    QSize sizeHint() const override { return QSize(kCellMaxWidth * 4, heightForWidth(kCellMaxWidth * 4)); }

protected:
    // Has to use the same geometry as heightForWidth(), or the last row would not end where the
    // reported height does.
    void resizeEvent(QResizeEvent *) override
    {
        const Geometry g = geometryFor(layoutWidth(width()));
        for (int i = 0; i < m_cells.size(); ++i) {
            const int row = i / g.columns;
            const int column = i % g.columns;
            // Kept as a double until the cell is placed, so the fractions of a cell's width do not
            // add up to a drift along the row.
            const double x = kCellSpacing + column * (g.cellWidth + kCellSpacing);
            const int y = kCellSpacing + row * (g.cellHeight + kCellSpacing);
            m_cells[i]->setGeometry(int(std::lround(x)), y, int(g.cellWidth), g.cellHeight);
        }
        // The scroll area resizes its widget to the viewport; this minimum keeps the grid at its
        // full height, so the rows below can be scrolled to.
        setMinimumHeight(heightForWidth(width()));
    }

private:
    struct Geometry
    {
        int columns;
        double cellWidth;
        int cellHeight;
    };

    // The cells keep their proportions, so a grid laid out at the width its scroll bar leaves is
    // shorter than one laid out without it: sized by whether the bar shows, a grid that just fits
    // would bring the bar back and forth, and keep it with nothing to scroll. The cells are laid
    // out in the width left beside the bar whether it shows or not.
    int layoutWidth(int width) const
    {
        // A scroll area puts its widget inside its viewport, so the area is the grandparent.
        // Outside one, the given width is used as it is; inside one, the given width is ignored in
        // favour of the area's own.
        const auto *area
            = qobject_cast<const QAbstractScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
        if (!area)
            return width;
        return std::max(1, area->contentsRect().width() - area->verticalScrollBar()->sizeHint().width());
    }

    // For a width of 640, 608 is left inside the outer spacing; 608 / 166 rounds up to 4 columns,
    // each (608 - 48) / 4 = 140 wide and 140 / 0.75 = 187 tall. The lower bounds of 1 keep a grid
    // not yet sized from dividing by zero columns.
    static Geometry geometryFor(int width)
    {
        const double usable = std::max(1, width - 2 * kCellSpacing);
        const int columns = std::max(1, int(std::ceil(usable / (kCellMaxWidth + kCellSpacing))));
        const double cellWidth = (usable - kCellSpacing * (columns - 1)) / columns;
        return { columns, cellWidth, int(std::lround(cellWidth / kCellAspect)) };
    }

    QList<MenuCell *> m_cells;
};

QToolButton *headerButton(const QString &objectName, const QString &icon, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(QIcon(CustomIcons::materialIcon(icon, AppTheme::kBarIconSize, kWhite)));
    button->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Shows the menu for a context the caller gives. It does not follow MenuContextSource, so a later
// change has to come through setMenuContext().
FullScreenMenuOverlay *FullScreenMenuOverlay::show(QWidget *context, const MenuContext &menu)
{
    auto *overlay = new FullScreenMenuOverlay(context, menu, false);
    // Qualified because the static show() functions of this class hide the one of QWidget.
    overlay->QWidget::show();
    overlay->raise();
    return overlay;
}

// Starts from the source's current context and follows its changes for as long as the menu lives.
FullScreenMenuOverlay *FullScreenMenuOverlay::show(QWidget *context)
{
    auto *overlay = new FullScreenMenuOverlay(context, MenuContextSource::instance()->current(), true);
    overlay->QWidget::show();
    overlay->raise();
    return overlay;
}

// The window, not `context`, becomes the parent, so the menu covers all of it and is destroyed
// with it. The navigator is looked up from `context`, the widget that asked for the menu.
FullScreenMenuOverlay::FullScreenMenuOverlay(QWidget *context, MenuContext menu, bool followSource)
    : QWidget(context ? context->window() : nullptr)
    , m_navigator(core::Navigator::of(context))
    , m_menu(std::move(menu))
    , m_selectedSection(MenuCatalogue::salesSection)
    , m_sections(MenuCatalogue::menuSections())
{
    setObjectName(QStringLiteral("full_screen_menu"));
    // Keeps mouse events the menu does not accept from reaching the window beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    if (QWidget *window = parentWidget()) {
        // The overlay is in no layout of the window, so it learns of the window's new size through
        // eventFilter().
        window->installEventFilter(this);
        setGeometry(window->rect());
    } else {
        resize(1024, 768);
    }
    // Set before the first rebuild(), which picks the panel's arrangement by it. A square counts
    // as portrait.
    m_landscape = width() > height();

    if (followSource) {
        connect(MenuContextSource::instance(), &MenuContextSource::changed, this,
            [this] { setMenuContext(MenuContextSource::instance()->current()); });
    }
    if (TranslationProvider *translations = TranslationProvider::current())
        connect(translations, &core::ChangeNotifier::changed, this, &FullScreenMenuOverlay::rebuild);

    // Comes before rebuild(), so the first panel already shows the remembered section.
    _loadLastSelectedSection();
    rebuild();
}

FullScreenMenuOverlay::~FullScreenMenuOverlay() = default;

void FullScreenMenuOverlay::setMenuContext(const MenuContext &menu)
{
    m_menu = menu;
    rebuild();
}

// The choice is stored here and not in rebuild(), so a rebuild for another reason writes nothing.
// A menu that is closing ignores the call.
void FullScreenMenuOverlay::selectSection(const QString &key)
{
    if (m_closing)
        return;
    m_selectedSection = key;
    rebuild();
    _saveSelectedSection(key);
}

// Leaves out a section when the role may see none of its entries, so a listed section has
// something to show. The order is that of the catalogue.
QList<MenuSectionDescriptor> FullScreenMenuOverlay::listedSectionDescriptors() const
{
    QList<MenuSectionDescriptor> listed;
    const QString role = m_menu.effectiveRole();
    for (const MenuSectionDescriptor &section : m_sections) {
        if (!MenuCatalogue::visibleTo(_getMenuItemsForSection(section.key), role).isEmpty())
            listed.append(section);
    }
    return listed;
}

QStringList FullScreenMenuOverlay::listedSections() const
{
    QStringList keys;
    for (const MenuSectionDescriptor &section : listedSectionDescriptors())
        keys.append(section.key);
    return keys;
}

// May be empty, as the selected section can be one that was remembered and that this role sees
// nothing of; buildContent() then shows a label instead of the grid.
QList<MenuItem> FullScreenMenuOverlay::shownItems() const
{
    return MenuCatalogue::visibleTo(_getMenuItemsForSection(m_selectedSection), m_menu.effectiveRole());
}

QList<MenuItem> FullScreenMenuOverlay::_getMenuItemsForSection(const QString &sectionKey) const
{
    return MenuCatalogue::itemsForSection(sectionKey, m_menu.settings);
}

void FullScreenMenuOverlay::_loadLastSelectedSection()
{
    // With nothing stored, the sales section set in the constructor stays selected.
    if (const std::optional<QString> stored = MenuSectionMemory::load())
        m_selectedSection = *stored;
}

void FullScreenMenuOverlay::_saveSelectedSection(const QString &key)
{
    MenuSectionMemory::save(key);
}

// The flag makes a second call return at once, so closed() is emitted once. Deletion waits for the
// event loop because the call often comes from a click on one of the menu's own buttons, whose
// handler is still running.
void FullScreenMenuOverlay::closeMenu()
{
    if (m_closing)
        return;
    m_closing = true;
    hide();
    Q_EMIT closed();
    deleteLater();
}

void FullScreenMenuOverlay::onItemChosen(const MenuItem &item)
{
    if (m_closing)
        return;
    // Copied before closing, so what follows does not lean on the menu's members; the QPointer
    // turns null if closing takes the navigator away.
    const QPointer<core::Navigator> navigator = m_navigator;
    closeMenu();
    if (!navigator) {
        kLog.warning(QStringLiteral("No navigator to open ") + item.route);
        return;
    }
    // The page under the menu is the one asked for: closing the menu is enough, and the page keeps
    // its state.
    if (navigator->currentRouteName() == item.route) {
        kLog.given(
            core::mark::check, QStringLiteral("Already on ") + item.route + QStringLiteral(", skipping navigation"));
        return;
    }
    navigator->pushReplacementNamed(item.route);
}

// m_loggingOut is not reset, so one menu starts a single logout however often the button is
// clicked.
void FullScreenMenuOverlay::onLogout()
{
    if (m_closing || m_loggingOut)
        return;
    m_loggingOut = true;
    // The navigator is taken now, so the login opens even if the menu is gone by then.
    core::runDetached(logOutThenOpenLogin(m_navigator, m_menu.logout, kLog.className()), kLog.className());
}

// Parameters are taken by value because they live in the coroutine's frame: references could
// dangle once the menu is deleted during the wait. The copied `logout` also keeps its captures
// alive while its task runs.
QCoro::Task<void> FullScreenMenuOverlay::logOutThenOpenLogin(
    QPointer<core::Navigator> navigator, std::function<QCoro::Task<void>()> logout, QString owner)
{
    if (logout) {
        try {
            // A logout that throws a std::exception is logged and the login page opens all the
            // same.
            co_await logout();
        } catch (const std::exception &e) {
            core::Logger(owner).failure(QStringLiteral("Logout failed: ") + QString::fromUtf8(e.what()));
        }
    }
    // Checked after the wait, since the navigator may have been destroyed during it.
    if (!navigator) {
        core::Logger(owner).warning(QStringLiteral("No navigator to open ") + kLoginRoute);
        co_return;
    }
    // Menus laid over the window are not routes: close them with the routes.
    if (QWidget *stack = navigator->stack()) {
        if (QWidget *window = stack->window()) {
            // closeMenu() only schedules the deletion, so the list stays valid during the loop,
            // and a menu already closing is passed over.
            for (FullScreenMenuOverlay *menu : window->findChildren<FullScreenMenuOverlay *>())
                menu->closeMenu();
        }
    }
    navigator->removeAllAndPush(kLoginRoute);
}

bool FullScreenMenuOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// The panel is rebuilt only when the orientation flips, as from 1024 x 768 to 768 x 1024; any
// other resize just moves the panel's edges.
void FullScreenMenuOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool landscape = width() > height();
    if (landscape != m_landscape) {
        m_landscape = landscape;
        rebuild();
    }
    placePanel();
}

void FullScreenMenuOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // fromRgba() keeps the alpha held in the constant, which QColor's constructor from an RGB
    // value would drop.
    painter.fillRect(rect(), QColor::fromRgba(AppTheme::kScrim));
    if (!m_panel)
        return;
    // A drop shadow: rings of fading black around the panel.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF panel = QRectF(m_panel->geometry()).translated(0, 4);
    // Each ring is a filled shape faint on its own (alpha 6 of 255, about 2 percent), and they lie
    // over one another: at the panel's edge all twelve add up to about 25 percent, and 12 pixels
    // out a single one is left.
    for (int ring = 12; ring >= 1; --ring) {
        painter.setBrush(shadowAt(6));
        painter.drawRoundedRect(panel.adjusted(-ring, -ring, ring, ring), kPanelRadius + ring, kPanelRadius + ring);
    }
}

// Presses on bare parts of the panel arrive here too, as its plain widgets do not take them, hence
// the test against its geometry.
void FullScreenMenuOverlay::mousePressEvent(QMouseEvent *event)
{
    // Only taps outside the panel close the menu.
    if (!m_panel || !m_panel->geometry().contains(event->position().toPoint()))
        closeMenu();
    event->accept();
}

// In a landscape window of 1024 x 768 the inset of 32 leaves a panel of 960 x 704.
void FullScreenMenuOverlay::placePanel()
{
    if (!m_panel)
        return;
    const int inset = m_landscape ? kLandscapeInset : kPortraitInset;
    m_panel->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}

// Makes a whole new panel from the current members instead of changing the old one. Until the
// event loop deletes the old panel, both are children of the overlay under the same object name,
// the old one hidden.
void FullScreenMenuOverlay::rebuild()
{
    // Read while the old strip still exists. In landscape there is no strip, so the last portrait
    // offset is kept.
    if (m_strip)
        m_stripScroll = m_strip->horizontalScrollBar()->value();
    // The strip belongs to the panel about to go, and the landscape arrangement makes no new one.
    m_strip = nullptr;
    if (m_panel) {
        // Never deleted at once: a button on it may be what asked for the rebuild.
        m_panel->hide();
        m_panel->deleteLater();
    }

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("menu_panel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);

    const QList<MenuSectionDescriptor> sections = listedSectionDescriptors();
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    if (m_landscape) {
        auto *body = new QHBoxLayout;
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(0);
        // Both sides ignore their own preferred width, so the stretches alone decide: a panel 960
        // wide gives 240 to the sections and 720 to the content.
        body->addWidget(buildSectionColumn(sections), 1);
        body->addWidget(buildContent(), 3);
        column->addLayout(body, 1);
    } else {
        column->addWidget(buildSectionStrip(sections));
        column->addWidget(buildContent(), 1);
    }
    placePanel();
    // A child added to a parent already on screen stays hidden until it is shown.
    m_panel->show();
    // The shadow is painted by the overlay around the panel, so it has to be drawn again too.
    update();
}

QWidget *FullScreenMenuOverlay::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("menu_header"));
    // Lets the style sheet paint a background on a plain QWidget.
    header->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(
        AppTheme::kGapLarge + AppTheme::kGapSmall, AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium);
    row->setSpacing(AppTheme::kGapMedium);
    row->addWidget(fullMenuIconLabel(QStringLiteral("apps"), 28, kWhite));
    auto *title = new QLabel(TranslationExtension::tr(QStringLiteral("menu")));
    title->setObjectName(QStringLiteral("menu_title"));
    row->addWidget(title);
    row->addStretch();

    QToolButton *logout = headerButton(
        QStringLiteral("menu_logout"), QStringLiteral("logout"), TranslationExtension::tr(QStringLiteral("logout")));
    connect(logout, &QToolButton::clicked, this, &FullScreenMenuOverlay::onLogout);
    row->addWidget(logout);
    QToolButton *close = headerButton(QStringLiteral("menu_close"), QStringLiteral("close"), QString());
    connect(close, &QToolButton::clicked, this, &FullScreenMenuOverlay::closeMenu);
    row->addWidget(close);
    return header;
}

// One row per section with icon and name, for the landscape panel. Only the selected row is bold
// and carries the chevron; as rebuild() makes the rows again, no row has to be unmarked.
QWidget *FullScreenMenuOverlay::buildSectionColumn(const QList<MenuSectionDescriptor> &sections)
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("menu_sections"));
    area->setAttribute(Qt::WA_StyledBackground);
    // Ignoring the preferred width keeps a long section name from widening the column; the name
    // wraps instead.
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *outer = new QVBoxLayout(area);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium, AppTheme::kGapMedium);
    rows->setSpacing(AppTheme::kGapSmall);
    for (const MenuSectionDescriptor &section : sections) {
        const bool selected = section.key == m_selectedSection;
        auto *button = new FillButton(whiteAt(0.2), whiteAt(0.1), AppTheme::kCardRadius);
        button->setObjectName(QStringLiteral("menu_section_") + section.key);
        button->setProperty("sectionKey", section.key);
        button->setChecked(selected);
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(AppTheme::kGap, AppTheme::kGap, AppTheme::kGap, AppTheme::kGap);
        line->setSpacing(AppTheme::kGapMedium);
        auto *square = new QLabel;
        square->setPixmap(CustomIcons::materialIcon(section.icon, 22, kWhite));
        square->setAlignment(Qt::AlignCenter);
        square->setFixedSize(38, 38);
        square->setAttribute(Qt::WA_TransparentForMouseEvents);
        AppTheme::setVariant(square, QStringLiteral("menuSectionIcon"));
        line->addWidget(square);
        auto *name = new QLabel(TranslationExtension::tr(section.key));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont nameFont = name->font();
        nameFont.setBold(selected);
        name->setFont(nameFont);
        name->setWordWrap(true);
        line->addWidget(name, 1);
        if (selected)
            line->addWidget(fullMenuIconLabel(QStringLiteral("chevron_right"), AppTheme::kIconSize, kWhite));
        // The key is copied into the handler, which outlives this list of sections.
        connect(button, &QAbstractButton::clicked, this, [this, key = section.key] { selectSection(key); });
        rows->addWidget(button);
    }
    rows->addStretch();
    scroll->setWidget(list);
    outer->addWidget(scroll);
    return area;
}

// The portrait form of the same list: icons only, scrolled sideways, with the section's name as
// the tool tip.
QWidget *FullScreenMenuOverlay::buildSectionStrip(const QList<MenuSectionDescriptor> &sections)
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("menu_sections"));
    area->setAttribute(Qt::WA_StyledBackground);
    // Tells this area apart from the landscape column, which has the same object name.
    area->setProperty("portrait", true);
    area->setFixedHeight(kStripHeight);
    auto *outer = new QVBoxLayout(area);
    outer->setContentsMargins(0, 0, 0, 0);

    m_strip = new QScrollArea;
    m_strip->setObjectName(QStringLiteral("menu_strip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setWidgetResizable(true);
    // With the bar permanently shown, the height left for the buttons does not depend on the
    // number of sections.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    auto *row = new QHBoxLayout(list);
    row->setContentsMargins(AppTheme::kGapMedium, AppTheme::kGapSmall, AppTheme::kGapMedium, AppTheme::kGapSmall);
    row->setSpacing(AppTheme::kGap);
    for (const MenuSectionDescriptor &section : sections) {
        auto *button = new FillButton(whiteAt(0.2), whiteAt(0.1), AppTheme::kCardRadius);
        button->setObjectName(QStringLiteral("menu_section_") + section.key);
        button->setProperty("sectionKey", section.key);
        button->setToolTip(TranslationExtension::tr(section.key));
        button->setChecked(section.key == m_selectedSection);
        button->setFixedSize(kStripButton, kStripButton);
        auto *centre = new QVBoxLayout(button);
        centre->setContentsMargins(0, 0, 0, 0);
        QLabel *icon = fullMenuIconLabel(section.icon, kStripIcon, kWhite);
        centre->addWidget(icon, 0, Qt::AlignCenter);
        connect(button, &QAbstractButton::clicked, this, [this, key = section.key] { selectSection(key); });
        row->addWidget(button);
    }
    row->addStretch();
    m_strip->setWidget(list);
    m_strip->horizontalScrollBar()->setValue(m_stripScroll);
    outer->addWidget(m_strip);
    return area;
}

// Gives either a label or a scrolling grid; both ignore their preferred width, so the arrangement
// in rebuild() treats them alike.
QWidget *FullScreenMenuOverlay::buildContent()
{
    const QList<MenuItem> items = shownItems();
    if (items.isEmpty()) {
        auto *empty = new QLabel(TranslationExtension::tr(QStringLiteral("no_menu_available")));
        empty->setObjectName(QStringLiteral("menu_empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        return empty;
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("menu_grid"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto *grid = new MenuGrid;
    for (const MenuItem &item : items) {
        auto *cell = new MenuCell(item);
        // The handler holds its own copy of the entry, as `items` ends with this function.
        connect(cell, &QAbstractButton::clicked, this, [this, item] { onItemChosen(item); });
        grid->addCell(cell);
    }
    scroll->setWidget(grid);
    return scroll;
}
