/*
 * Shows one centred card that leads to the video guide, either through a button that opens the
 * browser or through an address the user can copy. The constructor builds the whole page once and
 * nothing is redrawn later. The button starts openInBrowser as a detached coroutine, which speaks
 * up only on failure and then points back to the address on the card.
 */
#include "screens/guide/video_user_guide_screen.h"

#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/guide/video_guide_state.h"
#include "theme/app_theme.h"
#include "utils/translation_provider.h"
#include "widgets/card_kit.h"
#include "widgets/list_page_kit.h"
#include "widgets/page_scaffold.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps the address and the messages literal, so the address is shown as text and not
// as a link. Centring suits the card's main column; the note changes it afterwards.
QLabel *guideLabel(const QString &text, const QString &variant, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(label, variant);
    return label;
}

} // namespace

// The scope is left unnamed because the page needs nothing from it: the address and the opening
// come from static functions of VideoGuideState.
VideoUserGuideScreen::VideoUserGuideScreen(core::AppScope &, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoUserGuideScreen"));
    const QString title = TranslationExtension::tr(QStringLiteral("video_user_guide"));
    auto *scaffold = PageScaffold::fill(this, title);
    listpage::addMenus(scaffold, this);

    QVBoxLayout *body = scaffold->bodyLayout();
    // This stretch and the equal one after the card hold it in the middle of the page's height.
    body->addStretch(1);
    QFrame *card = cardkit::card(scaffold->body());
    // The card may vary between 520 and 600 pixels, so the wrapped texts keep a readable width on
    // a wide window.
    card->setMinimumWidth(520);
    card->setMaximumWidth(600);
    auto *column = qobject_cast<QVBoxLayout *>(card->layout());
    auto *play = new QLabel(card);
    play->setPixmap(CustomIcons::materialIcon(QStringLiteral("play_circle_filled"), 80, QColor(AppTheme::kPrimary)));
    column->addWidget(play, 0, Qt::AlignCenter);
    column->addWidget(guideLabel(title, QStringLiteral("accentTitle"), card));
    column->addWidget(guideLabel(
        QStringLiteral("คัดลอก URL ด้านล่างนี้แล้วเปิดใน browser เพื่อดูวิดีโอคู่มือการใช้งาน Ordelo"), QStringLiteral("muted"), card));
    auto *box = new QFrame(card);
    AppTheme::setVariant(box, QStringLiteral("panel"), QStringLiteral("neutral"));
    auto *boxColumn = new QVBoxLayout(box);
    m_address = guideLabel(VideoGuideState::guideUrl(), QStringLiteral("accent"), box);
    m_address->setObjectName(QStringLiteral("videoGuideAddress"));
    // A QLabel's text cannot be selected by default. Both flags are needed so that the address can
    // be copied with the mouse or the keyboard, as the card's text asks.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    boxColumn->addWidget(m_address);
    column->addWidget(box);
    m_open = new QPushButton(QIcon(CustomIcons::materialIcon(
                                 QStringLiteral("open_in_new"), AppTheme::kIconSize, QColor(AppTheme::kOnPrimary))),
        QStringLiteral("เปิดใน Browser"), card);
    m_open->setObjectName(QStringLiteral("videoGuideOpen"));
    m_open->setFixedHeight(AppTheme::kProminentButtonHeight);
    // The click handler cannot await, so the coroutine is detached and its failures are told
    // inside openInBrowser.
    connect(m_open, &QPushButton::clicked, this,
        [this] { core::runDetached(openInBrowser(), QStringLiteral("VideoUserGuideScreen")); });
    column->addWidget(m_open);
    auto *note = new QFrame(card);
    AppTheme::setVariant(note, QStringLiteral("panel"), QStringLiteral("info"));
    auto *noteRow = new QHBoxLayout(note);
    auto *info = new QLabel(note);
    info->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("info"), AppTheme::kIconSize, QColor(AppTheme::kPrimaryDark)));
    noteRow->addWidget(info);
    auto *noteText
        = guideLabel(QStringLiteral("ถ้าปุ่มไม่ทำงาน กรุณาคัดลอก URL ด้านบนแล้ววางใน browser"), QStringLiteral("info"), note);
    // Replaces the centring from guideLabel, so that the note reads from the left beside its icon.
    noteText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);
    body->addWidget(card, 0, Qt::AlignHCenter);
    body->addStretch(1);
}

QCoro::Task<void> VideoUserGuideScreen::openInBrowser()
{
    // The page may be closed while the browser is being started. The guard is tested before the
    // page is used as the snack bar's anchor; with the page gone, a failure passes silently.
    const QPointer<VideoUserGuideScreen> alive(this);
    const bool opened = co_await VideoGuideState::openGuide();
    if (alive && !opened)
        core::showSnack(this, QStringLiteral("ไม่สามารถเปิด browser ได้ กรุณาคัดลอก URL แล้วเปิดเอง"), core::SnackKind::Error);
}
