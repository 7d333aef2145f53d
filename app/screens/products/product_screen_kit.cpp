/*
 * Hands out scaled pictures by address without blocking: the first call for an address starts a
 * download and returns a null pixmap, and `loaded` tells when a further call will find the
 * picture.
 */
#include "screens/products/product_screen_kit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace productkit {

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
    // Stays in the set after a failure too, so an address is requested at most once in the life of
    // the cache.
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
        // The shorter side becomes m_edge: with an edge of 100, a 400x200 picture is kept as
        // 200x100.
        m_pictures.insert(
            url, picture.scaled(m_edge, m_edge, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        Q_EMIT loaded(url);
    });
    return {};
}

} // namespace productkit
