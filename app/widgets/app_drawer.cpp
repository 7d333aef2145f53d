/*
 * Draws a sliding menu panel over a page and takes the user from it to another route, the API
 * settings or a logout. The menu context, the translations and the navigator's current route feed
 * rebuild(), which throws the old content away and makes every row anew, so rows never need
 * updating in place. While the drawer is closed, changes are only stored, because openDrawer()
 * rebuilds before it shows anything. The drawer covers its page completely: it paints the scrim
 * itself, holds the panel as a child and follows the page's resizes through an event filter. A
 * tapped menu row closes the drawer before the navigator is asked to change route.
 */
#include "widgets/app_drawer.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/dialogs/api_config_dialog.h"
#include "widgets/full_screen_menu_overlay.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const core::Logger kLog { QStringLiteral("AppDrawer") };

// The strip kept free beside the panel, so that there is somewhere to press outside it to close
// the drawer.
constexpr int kMinScrimWidth = 56;
constexpr int kItemIcon = AppTheme::kBarIconSize;
constexpr int kAvatar = 48;
constexpr int kSlideMs = 200;

const QColor kAppDrawerBlue(AppTheme::kPrimary);
const QColor kItemGrey(AppTheme::kTextSecondary);
const QColor kLogoutRed(AppTheme::kError);

// One row of the drawer: a picture and a label, tinted while selected.
class DrawerRow final : public QAbstractButton
{
public:
    // The selection is fixed for the life of the row; a change of route shows only once rebuild()
    // has made new rows.
    explicit DrawerRow(bool selected)
        : m_selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() test
        // in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(AppTheme::kControlHeight + AppTheme::kGapSmall);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A default QColor is invalid and stands here for "no fill". Selection is tested first, so
        // a selected row keeps its 10% tint under the pointer and does not drop to the 5% hover
        // tint.
        QColor fill;
        if (m_selected) {
            fill = QColor(AppTheme::kPrimary);
            fill.setAlphaF(0.10);
        } else if (underMouse()) {
            fill = QColor(AppTheme::kPrimary);
            fill.setAlphaF(0.05);
        }
        if (!fill.isValid())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), fill);
    }

private:
    bool m_selected;
};

QLabel *pictureLabel(const QPixmap &pixmap, int px)
{
    auto *label = new QLabel;
    label->setPixmap(pixmap);
    label->setFixedSize(px, px);
    // Lets the press fall through to the row beneath; the same is done for the text label, so the
    // whole row acts as one button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A row of a picture and a text, laid out inside `row`: bold blue while selected, red for the
// logout row, near-black otherwise.
void fillRow(QAbstractButton *row, const QPixmap &picture, const QString &text, bool selected, bool danger = false)
{
    // Passing `row` installs the layout on it, and a widget takes only one, so this runs once per
    // row. The layout also makes the row the parent of both labels.
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGap, AppTheme::kGapLarge, AppTheme::kGap);
    line->setSpacing(AppTheme::kGapXLarge);
    line->addWidget(pictureLabel(picture, kItemIcon));
    auto *label = new QLabel(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A long translation wraps onto more lines, as the stretch of 1 below limits the label to the
    // width left beside the icon.
    label->setWordWrap(true);
    label->setProperty("selected", selected);
    AppTheme::setVariant(label, QStringLiteral("drawerLabel"), danger ? QStringLiteral("error") : QString());
    line->addWidget(label, 1);
    // Not drawn, since DrawerRow paints only its background; it gives the button a text that
    // accessibility tools can read.
    row->setText(text);
}

QFrame *appDrawerDivider()
{
    auto *line = new QFrame;
    AppTheme::setVariant(line, QStringLiteral("divider"));
    return line;
}

} // namespace

// Starts from a copy of the current context through the other constructor, then takes a fresh copy
// at each change. With `this` as the context object, the connection ends with the drawer.
AppDrawer::AppDrawer(QWidget *page)
    : AppDrawer(MenuContextSource::instance()->current(), page)
{
    connect(MenuContextSource::instance(), &MenuContextSource::changed, this,
        [this] { setMenuContext(MenuContextSource::instance()->current()); });
}

AppDrawer::AppDrawer(const MenuContext &menu, QWidget *page)
    : QWidget(page)
    , m_menu(menu)
{
    setObjectName(QStringLiteral("app_drawer"));
    // Keeps mouse events that the drawer does not accept from reaching the page underneath.
    setAttribute(Qt::WA_NoMousePropagation);
    if (page) {
        page->installEventFilter(this);
        setGeometry(page->rect());
    }

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Drawer"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Animates the panel's position only, so its size can still be set by placePanel() during a
    // slide. It needs m_panel to exist already.
    m_slide = new QPropertyAnimation(m_panel, "pos", this);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);

    // With no provider at this point nothing is connected, and texts are then refreshed only by
    // the next rebuild for another reason.
    if (TranslationProvider *translations = TranslationProvider::current())
        connect(translations, &core::ChangeNotifier::changed, this, [this] {
            if (m_open)
                rebuild();
        });

    // Its rows are made when it opens (every page has a drawer, and most pages are left without
    // opening it): a page opens without building the whole menu.
    QWidget::hide();
}

AppDrawer::~AppDrawer() = default;

// Replaces the whole context. A closed drawer needs no more, because openDrawer() builds from
// m_menu.
void AppDrawer::setMenuContext(const MenuContext &menu)
{
    m_menu = menu;
    if (m_open)
        rebuild();
}

// The order matters: the content is built and the panel sized before the slide starts, as its
// start point is the panel's width to the left of the edge (x = -304 for a full-width panel,
// ending at 0). raise() puts the drawer above siblings added to the page since. Calling this while
// open rebuilds, replays the slide and emits opened() again.
void AppDrawer::openDrawer()
{
    if (QWidget *page = parentWidget())
        setGeometry(page->rect());
    rebuild();
    m_open = true;
    QWidget::show();
    raise();
    placePanel();
    m_slide->stop();
    m_slide->setStartValue(QPoint(-m_panel->width(), 0));
    m_slide->setEndValue(QPoint(0, 0));
    m_slide->start();
    Q_EMIT opened();
}

// Hides at once, with no slide out. The early return means closed() follows only a drawer that was
// open, and m_open is cleared first so that slots on closed() already see isOpen() as false.
void AppDrawer::closeDrawer()
{
    if (!m_open)
        return;
    m_open = false;
    m_slide->stop();
    QWidget::hide();
    Q_EMIT closed();
}

// Builds the content in three parts: the header, a scrolling list and the logout row. The old
// content is hidden, so it takes no room in the panel's layout while it waits to be deleted.
void AppDrawer::rebuild()
{
    const QString role = m_menu.effectiveRole();
    kLog.info(QStringLiteral("canOpenShift: %1, userRole: %2")
                  .arg(m_menu.canOpenShift ? QStringLiteral("true") : QStringLiteral("false"), role));

    if (m_content) {
        // Never deleted at once: a row on it may be what asked for the rebuild.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("drawer_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("drawer_list"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, AppTheme::kGap, 0, AppTheme::kGap);
    rows->setSpacing(0);

    // Read once per build. Without a navigator the route is an empty string, so no item with a
    // real route is marked as selected.
    const core::Navigator *navigator = core::Navigator::of(this);
    const QString currentRoute = navigator ? navigator->currentRouteName() : QString();
    m_shownSections.clear();
    const QList<MenuSection> sections
        = MenuCatalogue::drawerSections(m_menu.settings, m_menu.currentShiftId.has_value());
    for (const MenuSection &section : sections) {
        if (QWidget *built = _buildMenuSection(role, section, currentRoute)) {
            rows->addWidget(built);
            // Records the section only when it was drawn, with the same role filter that
            // _buildMenuSection() applies, so shownSections() matches the screen.
            m_shownSections.append(MenuSection { section.key, MenuCatalogue::visibleTo(section.items, role) });
        }
    }

    // Shown to every role, also with no user.
    auto *api = new DrawerRow(false);
    api->setObjectName(QStringLiteral("drawer_api_config"));
    fillRow(api, CustomIcons::materialIcon(QStringLiteral("api"), kItemIcon, kAppDrawerBlue),
        QStringLiteral("API Config"), false);
    connect(api, &QAbstractButton::clicked, this, &AppDrawer::onApiConfigTapped);
    rows->addWidget(api);
    // Takes up the spare height, so a short list stays at the top.
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // The divider and the logout row go below the scroll area, not into it, so they stay in view
    // however long the menu is.
    column->addWidget(appDrawerDivider());
    auto *logout = new DrawerRow(false);
    logout->setObjectName(QStringLiteral("drawer_logout"));
    fillRow(logout, CustomIcons::materialIcon(QStringLiteral("logout"), kItemIcon, kLogoutRed),
        TranslationExtension::tr(QStringLiteral("logout")), false, true);
    connect(logout, &QAbstractButton::clicked, this, &AppDrawer::_showLogoutDialog);
    column->addWidget(logout);
    column->addSpacing(AppTheme::kGap);

    m_panel->layout()->addWidget(m_content);
    m_content->show();
    // Sizes the panel again; during a slide it keeps the position reached, so a rebuild does not
    // make the panel jump.
    placePanel();
}

QWidget *AppDrawer::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("drawer_header"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge, AppTheme::kGapLarge);
    column->setSpacing(AppTheme::kGapSmall);

    auto *userRow = new QHBoxLayout;
    userRow->setSpacing(AppTheme::kGapMedium);
    auto *avatar = new QLabel;
    avatar->setObjectName(QStringLiteral("drawer_avatar"));
    avatar->setFixedSize(kAvatar, kAvatar);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(CustomIcons::materialIcon(QStringLiteral("person"), 30, kAppDrawerBlue));
    userRow->addWidget(avatar);

    const QString userName
        = m_menu.userName.isEmpty() ? TranslationExtension::tr(QStringLiteral("user")) : m_menu.userName;
    auto *name = new QLabel;
    name->setObjectName(QStringLiteral("drawer_user_name"));
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPixelSize(AppTheme::kSubtitlePx);
    name->setFont(nameFont);
    // What remains of the panel's 304 pixels after both side margins, the 48-pixel avatar and the
    // gap beside it. The name is measured with the same bold font it is shown in, and the tooltip
    // keeps it in full when it is cut.
    const int nameWidth = kPanelWidth - 2 * AppTheme::kGapLarge - kAvatar - AppTheme::kGapMedium;
    name->setText(QFontMetrics(nameFont).elidedText(userName, Qt::ElideRight, nameWidth));
    name->setToolTip(userName);
    userRow->addWidget(name, 1);
    column->addLayout(userRow);
    column->addSpacing(AppTheme::kGap);

    const QString terminal
        = m_menu.terminalName.isEmpty() ? TranslationExtension::tr(QStringLiteral("unknown")) : m_menu.terminalName;
    auto *terminalLine
        = new QLabel(TranslationExtension::tr(QStringLiteral("terminal_name")) + QStringLiteral(": ") + terminal);
    terminalLine->setObjectName(QStringLiteral("drawer_terminal"));
    column->addWidget(terminalLine);

    const QString shift = m_menu.currentShiftId ? TranslationExtension::tr(QStringLiteral("shift_at"),
                              { { QStringLiteral("id"), QString::number(*m_menu.currentShiftId) } })
                                                : TranslationExtension::tr(QStringLiteral("no_shift_open"));
    auto *shiftLine = new QLabel(shift);
    shiftLine->setObjectName(QStringLiteral("drawer_shift"));
    column->addWidget(shiftLine);
    return header;
}

// Returns null when the role may see none of the items, so no lone header or divider appears.
// Otherwise the widget has no parent yet, and the caller must put it in a layout.
QWidget *AppDrawer::_buildMenuSection(const QString &role, const MenuSection &section, const QString &currentRoute)
{
    const QList<MenuItem> visible = MenuCatalogue::visibleTo(section.items, role);
    if (visible.isEmpty())
        return nullptr;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("drawer_section_") + section.key);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildSectionHeader(section.key));
    for (const MenuItem &item : visible) {
        column->addWidget(_buildDrawerItem(item.iconAsset, item.icon, QStringLiteral("drawer_menu_") + item.titleKey,
            item.route, item.titleKey, item.route == currentRoute));
    }
    column->addSpacing(AppTheme::kGapSmall);
    column->addWidget(appDrawerDivider());
    return box;
}

QWidget *AppDrawer::_buildDrawerItem(const std::optional<QString> &iconAsset, const std::optional<QString> &icon,
    const QString &identifier, const QString &route, const QString &titleKey, bool selected)
{
    auto *row = new DrawerRow(selected);
    row->setObjectName(identifier);
    row->setProperty("route", route);
    row->setProperty("selected", selected);
    // An asset wins over a named icon when both are given. Only the named icon is tinted here,
    // blue when selected and grey otherwise.
    const QPixmap picture = iconAsset
        ? CustomIcons::getIcon(*iconAsset, kItemIcon)
        : CustomIcons::materialIcon(icon.value_or(QString()), kItemIcon, selected ? kAppDrawerBlue : kItemGrey);
    fillRow(row, picture, TranslationExtension::tr(titleKey), selected);
    // Captures copies, because the arguments are references and the click comes long after this
    // call has returned.
    connect(row, &QAbstractButton::clicked, this, [this, route, selected] { onItemTapped(route, selected); });
    return row;
}

QWidget *AppDrawer::_buildSectionHeader(const QString &sectionKey)
{
    auto *label = new QLabel(TranslationExtension::tr(sectionKey));
    label->setObjectName(QStringLiteral("drawer_section_header"));
    AppTheme::setVariant(label, QStringLiteral("section"));
    label->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGapLarge, AppTheme::kGapSmall);
    return label;
}

// `selected` is the state from when the row was built. A tap on the current page's own row only
// closes the drawer, which avoids replacing the page with itself.
void AppDrawer::onItemTapped(const QString &route, bool selected)
{
    core::Navigator *navigator = core::Navigator::of(this);
    closeDrawer();
    if (selected)
        return;
    if (!navigator) {
        kLog.warning(QStringLiteral("No navigator to open ") + route);
        return;
    }
    navigator->pushReplacementNamed(route);
}

void AppDrawer::onApiConfigTapped()
{
    closeDrawer();
    ApiConfigDialog::show(this);
}

// Leaves the drawer open behind the dialog, so cancelling returns to it. The dialog deletes itself
// when closed and the QPointer then becomes null, which lets the next tap open a new one; until
// then further taps are ignored.
void AppDrawer::_showLogoutDialog()
{
    if (m_logoutDialog)
        return;
    // Parented to the top-level window, not to the drawer, so hiding the drawer does not hide the
    // dialog.
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("logout_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(TranslationExtension::tr(QStringLiteral("confirm")));
    dialog->setMinimumWidth(320);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapLarge);
    column->setSpacing(AppTheme::kGapLarge);
    auto *title = new QLabel(TranslationExtension::tr(QStringLiteral("confirm")));
    AppTheme::setVariant(title, QStringLiteral("title"));
    column->addWidget(title);
    auto *content = new QLabel(TranslationExtension::tr(QStringLiteral("logout_confirmation")));
    content->setWordWrap(true);
    column->addWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(TranslationExtension::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("logout_cancel"));
    AppTheme::setVariant(cancel, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto *confirm = new QPushButton(TranslationExtension::tr(QStringLiteral("logout")));
    confirm->setObjectName(QStringLiteral("logout_confirm"));
    AppTheme::setVariant(confirm, QStringLiteral("logout"));
    connect(confirm, &QPushButton::clicked, this, [this, dialog] {
        dialog->accept();
        onLogoutConfirmed();
    });
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    m_logoutDialog = dialog;
    // Returns at once without running a nested event loop; the answer arrives through the button
    // connections above.
    dialog->open();
}

void AppDrawer::onLogoutConfirmed()
{
    // The navigator is taken before the logout starts: the drawer's page goes with the routes.
    core::runDetached(
        FullScreenMenuOverlay::logOutThenOpenLogin(core::Navigator::of(this), m_menu.logout, kLog.className()),
        kLog.className());
}

// Qt sends the resize event after the page has its new size, so rect() is already current. The
// event is only watched and still reaches the page.
bool AppDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

// Fills the whole drawer, also behind the panel, which is a child and so is painted on top.
void AppDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(AppTheme::kScrim));
}

// Presses on bare parts of the panel, such as the header, also arrive here and must not close the
// drawer. Accepting the event ends its handling in both cases.
void AppDrawer::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeDrawer();
    event->accept();
}

// Takes the smaller of 304 and the drawer's width less 56, never below zero: a width of 400 gives
// 304, 320 gives 264 and 40 gives 0. At rest the panel sits at x = 0; during a slide its present x
// is kept so the animation goes on smoothly.
void AppDrawer::placePanel()
{
    const int panelWidth = std::max(0, std::min(kPanelWidth, width() - kMinScrimWidth));
    const QPoint at = m_slide->state() == QAbstractAnimation::Running ? m_panel->pos() : QPoint(0, 0);
    m_panel->setGeometry(at.x(), 0, panelWidth, height());
}
