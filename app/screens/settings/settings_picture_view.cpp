/*
 * Shows one picture from one of two sources, an address or raw bytes, on a stack of four pages.
 * setState() is the single place that switches the page and emits stateChanged. Asking again for
 * the same source reuses the held picture or the remembered failure, so an owner can redraw often
 * without a new fetch or decoding. Taking another source destroys m_fetch, and a late answer to
 * the old request is then ignored.
 */
#include "screens/settings/settings_picture_view.h"

#include "core/coro.h"
#include "icons/custom_icons.h"
#include "providers/shared/picture_fetch.h"
#include "screens/settings/settings_card_widgets.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

SettingsPictureView::SettingsPictureView(QWidget *parent)
    : QWidget(parent)
{
    m_pages = new QStackedLayout(this);

    m_empty = new QWidget(this);
    m_pages->addWidget(m_empty);

    // Must stay the second page added: setState() reaches it by index 1, not through a pointer.
    m_pages->addWidget(settingsui::progressPage(this, QStringLiteral("pictureProgress"), 120));

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("picture"));
    m_image->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_image);

    m_fallback = new QWidget(this);
    auto *fallbackLayout = new QVBoxLayout(m_fallback);
    fallbackLayout->addStretch();
    m_fallbackIcon = new QLabel(m_fallback);
    m_fallbackIcon->setAlignment(Qt::AlignCenter);
    fallbackLayout->addWidget(m_fallbackIcon);
    m_fallbackText = new QLabel(m_fallback);
    m_fallbackText->setObjectName(QStringLiteral("pictureFallbackText"));
    m_fallbackText->setAlignment(Qt::AlignCenter);
    m_fallbackText->setWordWrap(true);
    AppTheme::setVariant(m_fallbackText, QStringLiteral("muted"));
    fallbackLayout->addWidget(m_fallbackText);
    fallbackLayout->addStretch();
    m_pages->addWidget(m_fallback);

    setFallback(QStringLiteral("broken_image"), QString());
    setFrame(m_frame);
}

SettingsPictureView::~SettingsPictureView() = default;

void SettingsPictureView::dropFetch()
{
    m_fetch.reset();
}

// A width of 0 or less leaves the maximum width alone. A picture already held is scaled again for
// the new size, which also switches the view to Shown, so call this before showBusy().
void SettingsPictureView::setFrame(QSize size, const QString &borderTone)
{
    m_frame = size;
    setFixedHeight(size.height());
    if (size.width() > 0)
        setMaximumWidth(size.width());
    setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setVariant(this, QStringLiteral("pictureFrame"), borderTone);
    if (!m_picture.isNull())
        showPicture(m_picture);
}

void SettingsPictureView::setFallback(const QString &iconName, const QString &text)
{
    m_fallbackIcon->setPixmap(CustomIcons::materialIcon(iconName, 48, QColor(AppTheme::kTextHint)));
    m_fallbackText->setText(text);
    m_fallbackText->setVisible(!text.isEmpty());
}

void SettingsPictureView::showAddress(const QString &url)
{
    // Redraws ask again for the same address: keep what was fetched, or is being fetched.
    if (url == m_address && m_bytes.isNull()) {
        if (!m_picture.isNull()) {
            if (m_state != State::Shown)
                showPicture(m_picture);
            return;
        }
        if (m_fetch) {
            if (m_state != State::Loading)
                setState(State::Loading);
            return;
        }
        if (m_failed) {
            if (m_state != State::Failed)
                setState(State::Failed);
            return;
        }
    }
    dropFetch();
    m_address = url;
    m_bytes = QByteArray();
    m_picture = QPixmap();
    m_failed = false;
    setState(State::Loading);
    m_fetch = std::make_unique<QObject>();
    core::runDetached(fetch(url, m_fetch.get()), QStringLiteral("SettingsPictureView"));
}

QCoro::Task<void> SettingsPictureView::fetch(QString url, QPointer<QObject> ticket)
{
    auto alive = core::aliveGuard(this);
    const std::optional<QByteArray> bytes = co_await PictureFetch::fetch(url, ticket);
    // dropFetch() destroys the ticket, which turns this guarded pointer null; the comparison also
    // turns away an answer whose fetch is no longer the current one.
    if (!alive || !ticket || ticket != m_fetch.get())
        co_return; // closed, or another picture asked for meanwhile
    onFetched(bytes ? &*bytes : nullptr);
}

void SettingsPictureView::onFetched(const QByteArray *bytes)
{
    // Cleared before any state change: a listener of stateChanged may call showAddress() again,
    // which tests m_fetch before m_failed and would go back to Loading after a failure.
    m_fetch.reset();
    QPixmap picture;
    if (bytes && picture.loadFromData(*bytes)) {
        showPicture(picture);
    } else {
        m_failed = true;
        setState(State::Failed);
    }
}

void SettingsPictureView::showBytes(const QByteArray &bytes)
{
    if (!m_bytes.isNull() && bytes == m_bytes) {
        if (!m_picture.isNull())
            showPicture(m_picture);
        else
            setState(State::Failed);
        return;
    }
    dropFetch();
    m_address.clear();
    // Null bytes are kept as an empty but non-null array, because a null m_bytes means that no
    // picked bytes are shown. A repeated call with null bytes then matches and returns early.
    m_bytes = bytes.isNull() ? QByteArray("") : bytes;
    m_failed = false;
    QPixmap picture;
    if (picture.loadFromData(bytes)) {
        showPicture(picture);
    } else {
        m_picture = QPixmap();
        m_failed = true;
        setState(State::Failed);
    }
}

void SettingsPictureView::showBusy()
{
    setState(State::Loading);
}

void SettingsPictureView::clear()
{
    dropFetch();
    m_address.clear();
    m_bytes = QByteArray();
    m_picture = QPixmap();
    m_failed = false;
    setState(State::Empty);
}

void SettingsPictureView::showPicture(const QPixmap &picture)
{
    m_picture = picture;
    // A frame without a width takes the widget's own, but at least 200. Taking off 8 pixels leaves
    // 192 x 192 in a 200 x 200 frame, where a 1024 x 512 picture becomes 192 x 96. The scaling
    // starts from the full-size picture, so repeated resizing does not blur it.
    const int frameWidth = m_frame.width() > 0 ? m_frame.width() : std::max(width(), 200);
    const QSize room(std::max(1, frameWidth - 8), std::max(1, m_frame.height() - 8));
    m_image->setPixmap(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setState(State::Shown);
}

void SettingsPictureView::setState(State state)
{
    m_state = state;
    switch (state) {
    case State::Empty:
        m_pages->setCurrentWidget(m_empty);
        break;
    case State::Loading:
        m_pages->setCurrentIndex(1);
        break;
    case State::Shown:
        m_pages->setCurrentWidget(m_image);
        break;
    case State::Failed:
        m_pages->setCurrentWidget(m_fallback);
        break;
    }
    Q_EMIT stateChanged(state);
}
