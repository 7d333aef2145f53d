#pragma once
// What the product and category pages share: a product's picture thumbnails loaded from the
// shop server.
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QWidget;

namespace productkit {

// Pictures by their address, fetched once and kept scaled to `edge` pixels; `loaded` tells when
// one arrived (a failed one stays missing).
class ThumbnailCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThumbnailCache)

public:
    explicit ThumbnailCache(int edge, QObject *parent = nullptr);
    ~ThumbnailCache() override;

    // The picture when it has arrived; starts fetching it otherwise.
    QPixmap picture(const QString &url);

Q_SIGNALS:
    void loaded(const QString &url);

private:
    int m_edge;
    QNetworkAccessManager *m_network;
    QHash<QString, QPixmap> m_pictures;
    QSet<QString> m_requested;
};

} // namespace productkit
