/*
 * Shows a full page saying that a terminal is held by a user's shift: which terminal, which user
 * and for how long, with a note below and a button that opens the app drawer. The constructor
 * builds the whole page once from the ownership result it is given, so the duration is a snapshot
 * and does not tick. The three facts share buildRow(), and _formatDuration() makes the text of the
 * last one.
 */
#include "screens/terminal_blocked_screen.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/app_drawer.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kContentWidth = 520;
// Written as 0xAARRGGBB. The error pair colours the title bar and, with its light half, the circle
// behind the lock; the note pair colours the box at the bottom.
constexpr QRgb kErrorContainer = 0xFFFFDAD6;
constexpr QRgb kOnErrorContainer = 0xFF410002;
constexpr QRgb kNoteBackground = 0xFFE3F2FD;
constexpr QRgb kNoteText = 0xFF0D47A1;

// Turns a colour into the form style sheets take: 0xFFFFDAD6 becomes "#ffdad6". The alpha byte is
// dropped, so a translucent colour would come out opaque.
QString colour(QRgb rgb)
{
    return QColor(rgb).name();
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

} // namespace

// The result is moved into _currentStatus, so the body has to read the member; the parameter is
// already emptied by then.
TerminalBlockedScreen::TerminalBlockedScreen(
    core::AppScope &scope, ShiftOwnershipResult ownershipResult, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , _currentStatus(std::move(ownershipResult))
{
    setObjectName(QStringLiteral("terminalBlockedScreen"));
    // Fills the page with the palette's background, so that nothing behind it shows through.
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("terminalBlockedBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(56);
    // The rules are tied to the bar's object name, so renaming the bar without changing them would
    // lose its colours and the title's font.
    bar->setStyleSheet(QStringLiteral("#terminalBlockedBar { background: %1; }"
                                      "#terminalBlockedBar QLabel { color: %2; font-size: 20px; font-weight: 600; }")
                           .arg(colour(kErrorContainer), colour(kOnErrorContainer)));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    auto *drawerButton = new QToolButton(bar);
    drawerButton->setObjectName(QStringLiteral("terminalBlockedDrawerButton"));
    drawerButton->setIcon(CustomIcons::materialIcon(QStringLiteral("menu"), 24, QColor(kOnErrorContainer)));
    drawerButton->setIconSize(QSize(24, 24));
    drawerButton->setAutoRaise(true);
    barRow->addWidget(drawerButton);
    auto *title = new QLabel(kTitle, bar);
    title->setObjectName(QStringLiteral("terminalBlockedTitle"));
    barRow->addWidget(title, 1);
    outer->addWidget(bar);

    // One column of a fixed width in the middle of the page, so wrapped texts take their height.
    auto *body = new QWidget(this);
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(32, 24, 32, 24);
    // Equal stretches on both sides keep the column centred: a page 1000 wide leaves 936 inside
    // the margins, so 208 on each side of the 520. The stretches at the top and bottom of the
    // column do the same for the height.
    centre->addStretch(1);
    auto *content = new QWidget(body);
    content->setFixedWidth(kContentWidth);
    centre->addWidget(content);
    centre->addStretch(1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addStretch(1);

    auto *lock = new QLabel(content);
    lock->setObjectName(QStringLiteral("terminalBlockedLock"));
    // The fixed square and the radius of 60, half its side, make the background a circle; change
    // one and the other must follow.
    lock->setFixedSize(120, 120);
    lock->setAlignment(Qt::AlignCenter);
    lock->setPixmap(CustomIcons::materialIcon(QStringLiteral("lock"), 64, QColor(AppTheme::kError)));
    lock->setStyleSheet(QStringLiteral("background: %1; border-radius: 60px;").arg(colour(kErrorContainer)));
    column->addWidget(lock, 0, Qt::AlignHCenter);

    auto *heading = new QLabel(kHeading, content);
    heading->setObjectName(QStringLiteral("terminalBlockedHeading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(
        QStringLiteral("color: %1; font-size: 24px; font-weight: bold;").arg(colour(AppTheme::kError)));
    column->addWidget(heading);

    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("terminalBlockedCard"));
    card->setProperty("variant", QStringLiteral("card"));
    // Limited to the card by its name, as a bare rule would also pass the white background and
    // rounded corners to the labels inside.
    card->setStyleSheet(QStringLiteral("#terminalBlockedCard { background: white; border-radius: 12px; }"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(20, 12, 20, 12);
    // A missing terminal or user name is replaced by kUnknown. An empty but present name is shown
    // as it is.
    rows->addWidget(buildRow(QStringLiteral("point_of_sale"), kTerminalLabel,
        _currentStatus.terminalName().value_or(kUnknown), QStringLiteral("terminalBlockedTerminal"), false, card));
    rows->addWidget(divider(card));
    // Of the three rows only the user is highlighted, in the error colour.
    rows->addWidget(buildRow(QStringLiteral("person"), kUserLabel, _currentStatus.blockingUsername().value_or(kUnknown),
        QStringLiteral("terminalBlockedUser"), true, card));
    rows->addWidget(divider(card));
    rows->addWidget(buildRow(QStringLiteral("schedule"), kDurationLabel,
        _formatDuration(_currentStatus.shiftDuration()), QStringLiteral("terminalBlockedDuration"), false, card));
    column->addWidget(card);

    auto *note = new QFrame(content);
    note->setObjectName(QStringLiteral("terminalBlockedNoteBox"));
    note->setStyleSheet(
        QStringLiteral("#terminalBlockedNoteBox { background: %1; border-radius: 8px; }").arg(colour(kNoteBackground)));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(16, 12, 16, 12);
    auto *info = new QLabel(note);
    info->setPixmap(CustomIcons::materialIcon(QStringLiteral("info"), 24, QColor(kNoteText)));
    // Aligned to the top so the icon stays beside the first line when the note wraps.
    noteRow->addWidget(info, 0, Qt::AlignTop);
    auto *noteText = new QLabel(kNote, note);
    noteText->setObjectName(QStringLiteral("terminalBlockedNote"));
    noteText->setWordWrap(true);
    noteText->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(colour(kNoteText)));
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);
    column->addStretch(1);
    outer->addWidget(body, 1);

    // Created after the bar and the body, since Qt stacks later children above earlier ones. The
    // page owns it as its parent.
    m_drawer = new AppDrawer(this);
    connect(drawerButton, &QToolButton::clicked, m_drawer, &AppDrawer::openDrawer);
}

TerminalBlockedScreen::~TerminalBlockedScreen() = default;

// Makes one row: an icon, then a small caption above the bold value. The object name goes to the
// value label, not to the row, so a lookup by that name finds the shown text. Highlight changes
// only the value's colour.
QWidget *TerminalBlockedScreen::buildRow(const QString &icon, const QString &label, const QString &value,
    const QString &name, bool highlight, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    auto *picture = new QLabel(row);
    picture->setPixmap(CustomIcons::materialIcon(icon, 24, QColor(AppTheme::kTextSecondary)));
    layout->addWidget(picture);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *caption = new QLabel(label, row);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(colour(AppTheme::kTextSecondary)));
    texts->addWidget(caption);
    auto *shown = new QLabel(value, row);
    shown->setObjectName(name);
    shown->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: %1;")
                             .arg(colour(highlight ? AppTheme::kError : AppTheme::kText)));
    texts->addWidget(shown);
    layout->addLayout(texts, 1);
    return row;
}

// Gives hours and minutes with at least two digits each; leftover seconds are cut off, not
// rounded. For example, 5,430,000 ms is 1 hour and 90 whole minutes in total, 90 % 60 is 30, and
// the text is "01:30". An absent duration gives dashes, which keeps it apart from a real zero,
// "00:00".
QString TerminalBlockedScreen::_formatDuration(const std::optional<std::chrono::milliseconds> &duration)
{
    if (!duration)
        return QStringLiteral("--:--");
    const qint64 ms = duration->count();
    // Hours are not wrapped into days, so a shift of 26 hours reads "26:00" and one of 100 hours
    // "100:00"; the padding never shortens a number.
    const qint64 hours = ms / 3'600'000;
    const qint64 minutes = (ms / 60'000) % 60;
    return QString::number(hours).rightJustified(2, u'0') + u':' + QString::number(minutes).rightJustified(2, u'0');
}
