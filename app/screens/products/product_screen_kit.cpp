#include "screens/products/product_screen_kit.h"

#include "icons/custom_icons.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVBoxLayout>

namespace productkit {

void showSnack(const QWidget *from, const QString &text, Kind kind, int durationMs)
{
    if (auto *host = core::SnackBarHost::of(from))
        host->show(text, kind, durationMs);
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    detailkit::cardColumn(frame, AppTheme::kGap);
    return frame;
}

QLabel *text(const QString &value, const QString &variant, QWidget *parent)
{
    return detailkit::plain(value, variant, parent);
}

QLabel *bigIcon(const QString &name, QRgb color, QWidget *parent, int px)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CustomIcons::materialIcon(name, px, QColor::fromRgba(color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget *emptyPage(
    const QString &iconName, const QString &title, const QString &hint, const QString &titleName, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(bigIcon(iconName, AppTheme::kTextHint, page));
    QLabel *heading = text(title, QStringLiteral("subtitle"), page);
    heading->setObjectName(titleName);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel *line = text(hint, QStringLiteral("muted"), page);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch(1);
    return page;
}

QLabel *makeTag(const QString &text, const QString &tone, QWidget *parent)
{
    auto *tag = new QLabel(text, parent);
    tag->setTextFormat(Qt::PlainText);
    AppTheme::setVariant(tag, QStringLiteral("chip"), tone);
    tag->setAlignment(Qt::AlignCenter);
    return tag;
}

ThumbnailCache::ThumbnailCache(int edge, QObject *parent)
    : QObject(parent)
    , m_edge(edge)
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ThumbnailCache::~ThumbnailCache() = default;

QPixmap ThumbnailCache::picture(const QString &url)
{
    if (url.isEmpty())
        return {};
    if (const auto it = m_pictures.constFind(url); it != m_pictures.constEnd())
        return *it;
    if (m_requested.contains(url))
        return {};
    m_requested.insert(url);
    QNetworkRequest request { QUrl(url) };
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        QPixmap picture;
        if (!picture.loadFromData(reply->read(8 * 1024 * 1024)))
            return;
        m_pictures.insert(
            url, picture.scaled(m_edge, m_edge, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        Q_EMIT loaded(url);
    });
    return {};
}

} // namespace productkit
