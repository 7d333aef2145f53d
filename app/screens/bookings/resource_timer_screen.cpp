/*
 * Shows a tile for each resource and lets a tap start or stop its timer after a question. The
 * constructor builds three faces, listens to ResourceTimerState and posts opening(), which either
 * loads the state or, with no open shift, offers the way to the selling page. Each change of the
 * state runs refresh(), which picks the face, rebuilds the tiles if the resources differ and
 * repaints them. The work behind a tap runs as a coroutine, so after each wait it checks that the
 * screen still exists before touching it.
 */
#include "screens/bookings/resource_timer_screen.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"
#include "widgets/question_dialog.h"
#include "widgets/tap_frame.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kOwner = QStringLiteral("ResourceTimerScreen");
constexpr int kTilesARow = 6;

// A square tile that reports a tap.
class TimerTile final : public TapFrame
{
public:
    using TapFrame::TapFrame;

protected:
    // Asks for a height equal to the width, so 120 wide wants 120 high. hasHeightForWidth() has to
    // answer true as well, since that is how a layout learns that the height depends on the width.
    int heightForWidth(int width) const override { return width; }
    bool hasHeightForWidth() const override { return true; }
};

// A type that matches none of the three falls through to the general icon, so an unknown type
// still gets a tile with a picture.
QString timerIconName(const QString &type)
{
    if (type == Resource::kStaff)
        return QStringLiteral("person");
    if (type == Resource::kRoom)
        return QStringLiteral("meeting_room");
    if (type == Resource::kEquipment)
        return QStringLiteral("devices");
    return QStringLiteral("category");
}

// A colour of the resource's own wins over the colour of its type; grey text colour is left for
// types not listed.
QColor timerTypeColor(const Resource &resource)
{
    if (const std::optional<QColor> own = ResourceTimerState::ownColorOf(resource))
        return *own;
    if (resource.resourceType == Resource::kStaff)
        return QColor(AppTheme::kPrimary);
    if (resource.resourceType == Resource::kRoom)
        return QColor(AppTheme::kAccentGreen);
    if (resource.resourceType == Resource::kEquipment)
        return QColor(AppTheme::kAccentOrange);
    return QColor(AppTheme::kTextSecondary);
}

} // namespace

ResourceTimerScreen::ResourceTimerScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_state(scope.get<ShiftProvider>(), scope.get<SettingsProvider>(), scope.get<ProductProvider>(),
          scope.get<CartProvider>())
{
    setObjectName(QStringLiteral("ResourceTimerScreen"));
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("จับเวลาการใช้งานทรัพยากร"));
    listpage::addMenus(scaffold, this);

    // refresh() picks these pages by number, so the order they are added in matters: 0 is the
    // spinner, 1 the empty text, 2 the grid.
    m_faces = new QStackedWidget(scaffold->body());
    listpage::addSpinnerPage(m_faces);
    QLabel *empty = detailkit::plain(QStringLiteral("ไม่มีทรัพยากรที่ใช้งานได้"), QStringLiteral("empty"), m_faces);
    empty->setObjectName(QStringLiteral("resourceTimerEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_faces->addWidget(empty);
    auto *scroll = new QScrollArea(m_faces);
    // The grid takes the width of the scroll area, so its columns share that width and no sideways
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget(scroll);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setSpacing(AppTheme::kGapMedium);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_grid);
    m_faces->addWidget(scroll);
    scaffold->bodyLayout()->addWidget(m_faces, 1);

    connect(&m_state, &ResourceTimerState::changed, this, &ResourceTimerScreen::refresh);
    // Puts up the right face at once instead of waiting for the first change signal.
    refresh();
    // Runs from the event loop, once the constructor has returned, so that a question is not asked
    // from a half-built screen. With this as the context, the call is dropped if the screen is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { core::runDetached(opening(), kOwner); });
}

ResourceTimerScreen::~ResourceTimerScreen() = default;

// Without an open shift the state is not opened at all: the question is asked and the coroutine
// ends.
QCoro::Task<void> ResourceTimerScreen::opening()
{
    if (!m_state.hasOpenShift()) {
        co_await askForShift();
        co_return;
    }
    const QPointer<ResourceTimerScreen> alive(this);
    const std::optional<QString> failure = co_await m_state.open();
    // The wait may outlast the screen, so the guard is tested before this is used. No failure text
    // means there is nothing to report.
    if (alive && failure)
        core::showSnack(this, *failure, core::SnackBarHost::Kind::Error);
}

QCoro::Task<void> ResourceTimerScreen::askForShift()
{
    const QPointer<ResourceTimerScreen> alive(this);
    questionkit::Question question;
    question.objectName = QStringLiteral("resourceTimerNoShift");
    question.title = QStringLiteral("ไม่มี POS Session");
    question.text = QStringLiteral("ไม่พบ POS Session ที่เปิดอยู่\nกรุณาไปที่หน้า POS เพื่อเปิด Shift ก่อน\n"
                                   "จากนั้นจึงสามารถกลับมาใช้งานหน้านี้ได้");
    question.cancelLabel.clear();
    question.confirmLabel = QStringLiteral("ไปหน้า POS");
    question.confirmVariant.clear();
    const bool go = co_await questionkit::ask(this, question);
    // Declining leaves the screen where it is; a screen destroyed during the question must not be
    // used to look up the navigator.
    if (!alive || !go)
        co_return;
    if (core::Navigator *nav = core::Navigator::of(this))
        nav->pushReplacementNamed(QStringLiteral("/pos"));
}

// Brings the widgets in line with the state and can be run at any time. m_tiles and m_shown run in
// parallel, tile i showing resource i, which is why a rebuild comes before the painting.
void ResourceTimerScreen::refresh()
{
    if (m_state.isLoading())
        m_faces->setCurrentIndex(0);
    else
        m_faces->setCurrentIndex(m_state.resources().isEmpty() ? 1 : 2);
    // Compares the contents, so a change that touches just the timers repaints the existing tiles
    // and does not replace them.
    if (m_shown != m_state.resources())
        rebuildTiles();
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        paintTile(m_tiles[i], m_shown.at(i));
}

void ResourceTimerScreen::rebuildTiles()
{
    m_shown = m_state.resources();
    // The old frames live on until the event loop deletes them, in case the rebuild runs beneath a
    // handler of one of them. Until then they are hidden and lose their name, so that a search for
    // "resourceTile" does not find them.
    for (const Tile &tile : std::as_const(m_tiles)) {
        tile.frame->hide();
        tile.frame->setObjectName(QString());
        tile.frame->deleteLater();
    }
    m_tiles.clear();
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        const Resource resource = m_shown.at(i);
        Tile tile;
        tile.id = resource.id;
        // The tile keeps its own copy of the resource, so a tap does not depend on the list it was
        // built from.
        tile.frame = new TimerTile([this, resource] { core::runDetached(tapResource(resource), kOwner); }, m_grid);
        tile.frame->setObjectName(QStringLiteral("resourceTile"));
        tile.frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto *column = new QVBoxLayout(tile.frame);
        column->setContentsMargins(AppTheme::kGap, AppTheme::kGapMedium, AppTheme::kGap, AppTheme::kGapMedium);
        column->addStretch(1);
        tile.icon = new QLabel(tile.frame);
        tile.icon->setAlignment(Qt::AlignCenter);
        column->addWidget(tile.icon);
        QLabel *name = detailkit::plain(resource.name, QStringLiteral("strong"), tile.frame);
        name->setObjectName(QStringLiteral("resourceTileName"));
        name->setAlignment(Qt::AlignCenter);
        // Room for two lines of the name: a line spacing of 18 gives 38 pixels, and the rest of a
        // longer name is cut off.
        name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
        column->addWidget(name);
        tile.elapsed = detailkit::plain(QString(), QStringLiteral("errorStrong"), tile.frame);
        tile.elapsed->setObjectName(QStringLiteral("resourceTileElapsed"));
        tile.elapsed->setAlignment(Qt::AlignCenter);
        column->addWidget(tile.elapsed);
        tile.badge = new QFrame(tile.frame);
        auto *badgeRow = new QVBoxLayout(tile.badge);
        badgeRow->setContentsMargins(AppTheme::kGap, 2, AppTheme::kGap, 2);
        tile.badgeText = new QLabel(tile.badge);
        tile.badgeText->setObjectName(QStringLiteral("resourceTileBadge"));
        tile.badgeText->setTextFormat(Qt::PlainText);
        badgeRow->addWidget(tile.badgeText);
        column->addWidget(tile.badge, 0, Qt::AlignCenter);
        column->addStretch(1);
        // Fills row by row: with six a row, tile 5 lands in row 0, column 5, and tile 7 in row 1,
        // column 1.
        m_gridLayout->addWidget(tile.frame, int(i / kTilesARow), int(i % kTilesARow));
        m_tiles.append(tile);
    }
    // All six columns get an equal share even when there are fewer tiles, so two tiles do not
    // spread over the whole width.
    for (int c = 0; c < kTilesARow; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    m_gridLayout->setRowStretch(m_gridLayout->rowCount(), 1);
}

// Updates one tile from the timer state without creating widgets.
void ResourceTimerScreen::paintTile(Tile &tile, const Resource &resource)
{
    const std::optional<std::chrono::seconds> elapsed = m_state.elapsed(resource.id);
    // Needs the elapsed time as well as the running flag, which makes the dereference of elapsed
    // below valid.
    const bool running = m_state.isRunning(resource.id) && elapsed;
    tile.frame->setEnabled(!m_state.isBusy(resource.id));
    const QString tone = running ? QStringLiteral("danger") : QString();
    // Restyles on a change of tone only. A new idle tile has no tone and wants none, so the test
    // for a missing variant is what gives it its first styling.
    if (tile.frame->property("tone").toString() != tone || tile.frame->property("variant").isNull())
        AppTheme::setVariant(tile.frame, QStringLiteral("card"), tone);
    tile.icon->setPixmap(CustomIcons::materialIcon(
        timerIconName(resource.resourceType), 40, running ? QColor(AppTheme::kDanger) : timerTypeColor(resource)));
    tile.elapsed->setVisible(running);
    tile.elapsed->setText(running ? ResourceTimerState::elapsedText(*elapsed) : QString());
    const QString badgeTone = running ? QStringLiteral("error") : QStringLiteral("success");
    // No second test is needed here: a new badge has an empty tone, which differs from both
    // "error" and "success".
    if (tile.badge->property("tone").toString() != badgeTone)
        AppTheme::setVariant(tile.badge, QStringLiteral("badge"), badgeTone);
    tile.badgeText->setText(running ? QStringLiteral("ทำงานอยู่") : QStringLiteral("ว่าง"));
}

// Takes the resource by value because the coroutine outlives the call: a rebuild during the
// question may delete the tile and the copy it holds.
QCoro::Task<void> ResourceTimerScreen::tapResource(Resource resource)
{
    const QPointer<ResourceTimerScreen> alive(this);
    // A tile whose start or stop is under way takes no second one; its answer is shown when it comes.
    if (m_state.isBusy(resource.id))
        co_return;
    // Remembered from before the question, so that the answer is applied to the action the user
    // was asked about.
    const bool running = m_state.isRunning(resource.id);
    questionkit::Question question = questionkit::confirmQuestion(QStringLiteral("resourceTimerQuestion"),
        running ? QStringLiteral("หยุดการทำงาน") : QStringLiteral("เริ่มการทำงาน"),
        running ? ResourceTimerState::stopQuestion(resource) : ResourceTimerState::startQuestion(resource),
        QStringLiteral("ยืนยัน"));
    question.confirmVariant.clear();
    const bool confirmed = co_await questionkit::ask(this, question);
    // The state may have moved on while the question was open. If it asked about starting and the
    // timer has since been started elsewhere, running is false but isRunning() is now true, and
    // the answer is dropped.
    if (!alive || !confirmed || m_state.isBusy(resource.id) || m_state.isRunning(resource.id) != running)
        co_return;
    // Just one side of the choice is evaluated, so the resource is moved from once.
    QCoro::Task<ResourceTimerState::TimerOutcome> work
        = running ? m_state.stop(std::move(resource)) : m_state.start(std::move(resource));
    const ResourceTimerState::TimerOutcome outcome = co_await std::move(work);
    if (!alive)
        co_return;
    showOutcome(outcome);
}

void ResourceTimerScreen::showOutcome(const ResourceTimerState::TimerOutcome &outcome)
{
    // An empty message ends the matter here, before the change of page as well as before the
    // snack.
    if (outcome.message.isEmpty())
        return;
    // A failure outranks news: the outcome is shown as information only if it is both ok and news.
    const core::SnackBarHost::Kind kind = !outcome.ok ? core::SnackBarHost::Kind::Error
        : outcome.news                                ? core::SnackBarHost::Kind::Info
                                                      : core::SnackBarHost::Kind::Success;
    // Looked up before the page is replaced, while this screen still has its place in the widget
    // tree to search from.
    core::SnackBarHost *bar = core::SnackBarHost::of(this);
    if (outcome.toSale) {
        if (core::Navigator *nav = core::Navigator::of(this))
            nav->pushReplacementNamed(QStringLiteral("/pos"));
    }
    if (bar)
        bar->show(outcome.message, kind, outcome.durationMs);
}
