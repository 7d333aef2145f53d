/*
 * Lays out a full page from one ShiftOwnershipResult: a top bar with a drawer button, then a
 * centred column with a lock, a heading, a card of three facts and a note. The constructor does
 * all the work, using buildRow() for each fact and _formatDuration() for the time. The result is
 * kept as a const member and read once, so the page is a snapshot: the duration doesn't tick, and
 * a newer status needs a new screen. The drawer is the one interactive part wired here.
 */
#include "screens/login/terminal_blocked_screen.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kContentWidth = 520;

// Takes its look from the "divider" variant alone; the caller still has to add it to a layout.
QFrame *terminalBlockedDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setVariant(line, QStringLiteral("divider"));
    return line;
}

} // namespace

TerminalBlockedScreen::TerminalBlockedScreen(
    core::AppScope &scope, ShiftOwnershipResult ownershipResult, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , _currentStatus(std::move(ownershipResult))
{
    setObjectName(QStringLiteral("terminalBlockedScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("terminalBlockedBar"));
    // Lets a style sheet rule paint the background of this plain widget.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(AppTheme::kAppBarHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(AppTheme::kGap, 0, AppTheme::kGapLarge, 0);
    auto *drawerButton = new QToolButton(bar);
    drawerButton->setObjectName(QStringLiteral("terminalBlockedDrawerButton"));
    drawerButton->setIcon(
        CustomIcons::materialIcon(QStringLiteral("menu"), AppTheme::kBarIconSize, QColor(AppTheme::kOnErrorContainer)));
    drawerButton->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    drawerButton->setAutoRaise(true);
    barRow->addWidget(drawerButton);
    auto *title = new QLabel(kTitle, bar);
    title->setObjectName(QStringLiteral("terminalBlockedTitle"));
    // The stretch of 1 gives the title all the width left over, which keeps the menu button at the
    // left edge.
    barRow->addWidget(title, 1);
    outer->addWidget(bar);

    // One column of a fixed width in the middle of the page, so wrapped texts take their height.
    auto *body = new QWidget(this);
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge);
    centre->addStretch(1);
    auto *content = new QWidget(body);
    content->setFixedWidth(kContentWidth);
    centre->addWidget(content);
    centre->addStretch(1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::kGapLarge);
    // Pairs with the stretch added after the note: the two share the spare height equally, so the
    // content stays in the middle of the page.
    column->addStretch(1);

    auto *lock = new QLabel(content);
    lock->setObjectName(QStringLiteral("terminalBlockedLock"));
    lock->setFixedSize(120, 120);
    lock->setAlignment(Qt::AlignCenter);
    lock->setPixmap(CustomIcons::materialIcon(QStringLiteral("lock"), 64, QColor(AppTheme::kError)));
    column->addWidget(lock, 0, Qt::AlignHCenter);

    auto *heading = new QLabel(kHeading, content);
    heading->setObjectName(QStringLiteral("terminalBlockedHeading"));
    heading->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(heading, QStringLiteral("errorHeadline"));
    column->addWidget(heading);

    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("terminalBlockedCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(
        AppTheme::kCardPadding, AppTheme::kGapMedium, AppTheme::kCardPadding, AppTheme::kGapMedium);
    // The rows read the member, not the constructor's parameter, which has already been moved
    // from. A missing terminal or user name shows as kUnknown, so each row is present whatever the
    // result holds.
    rows->addWidget(buildRow(QStringLiteral("point_of_sale"), kTerminalLabel,
        _currentStatus.terminalName().value_or(kUnknown), QStringLiteral("terminalBlockedTerminal"), false, card));
    rows->addWidget(terminalBlockedDivider(card));
    // The one row with highlight set: the name of the user holding the shift gets the "error"
    // look.
    rows->addWidget(buildRow(QStringLiteral("person"), kUserLabel, _currentStatus.blockingUsername().value_or(kUnknown),
        QStringLiteral("terminalBlockedUser"), true, card));
    rows->addWidget(terminalBlockedDivider(card));
    rows->addWidget(buildRow(QStringLiteral("schedule"), kDurationLabel,
        _formatDuration(_currentStatus.shiftDuration()), QStringLiteral("terminalBlockedDuration"), false, card));
    column->addWidget(card);

    auto *note = new QFrame(content);
    note->setObjectName(QStringLiteral("terminalBlockedNoteBox"));
    AppTheme::setVariant(note, QStringLiteral("panel"), QStringLiteral("info"));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGapLarge, AppTheme::kGapMedium);
    auto *info = new QLabel(note);
    info->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("info"), AppTheme::kBarIconSize, QColor(AppTheme::kPrimaryDarker)));
    noteRow->addWidget(info, 0, Qt::AlignTop);
    auto *noteText = new QLabel(kNote, note);
    noteText->setObjectName(QStringLiteral("terminalBlockedNote"));
    noteText->setWordWrap(true);
    AppTheme::setVariant(noteText, QStringLiteral("info"));
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);
    column->addStretch(1);
    outer->addWidget(body, 1);

    // The connection waits until here because it needs the drawer object; m_drawer is null while
    // the bar is being built.
    m_drawer = new AppDrawer(this);
    connect(drawerButton, &QToolButton::clicked, m_drawer, &AppDrawer::openDrawer);
}

TerminalBlockedScreen::~TerminalBlockedScreen() = default;

// Puts an icon beside a small caption with the value under it. `name` becomes the object name of
// the value label, not of the row, so a lookup by that name finds the shown text. The row is
// parented to `parent` but not placed; the caller adds it to a layout.
QWidget *TerminalBlockedScreen::buildRow(const QString &icon, const QString &label, const QString &value,
    const QString &name, bool highlight, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppTheme::kGap, 0, AppTheme::kGap);
    layout->setSpacing(AppTheme::kGapMedium);
    auto *picture = new QLabel(row);
    picture->setPixmap(CustomIcons::materialIcon(icon, AppTheme::kBarIconSize, QColor(AppTheme::kTextSecondary)));
    layout->addWidget(picture);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(label, row);
    AppTheme::setVariant(caption, QStringLiteral("caption"));
    texts->addWidget(caption);
    auto *shown = new QLabel(value, row);
    shown->setObjectName(name);
    // An empty second argument leaves the value without the "error" tone.
    AppTheme::setVariant(shown, QStringLiteral("valueStrong"), highlight ? QStringLiteral("error") : QString());
    texts->addWidget(shown);
    layout->addLayout(texts, 1);
    return row;
}

// Splits the milliseconds into whole hours and the minutes left over; seconds are dropped, not
// rounded. For example 5'430'000 ms is 90.5 minutes: 1 hour, then 90 % 60 = 30, giving "01:30".
QString TerminalBlockedScreen::_formatDuration(const std::optional<std::chrono::milliseconds> &duration)
{
    // No duration differs from a zero one, which shows as "00:00".
    if (!duration)
        return QStringLiteral("--:--");
    // A start a little ahead of this machine's clock reads as just begun, never as a negative time.
    const qint64 ms = std::max<qint64>(0, duration->count());
    const qint64 hours = ms / 3'600'000;
    const qint64 minutes = (ms / 60'000) % 60;
    // Padding only fills up to two digits and never cuts, so 100 hours and 5 minutes reads
    // "100:05".
    return QString::number(hours).rightJustified(2, u'0') + u':' + QString::number(minutes).rightJustified(2, u'0');
}
