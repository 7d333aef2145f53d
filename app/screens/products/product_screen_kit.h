#pragma once
// What the product and category pages share: their snack bars, cards and wrapping labels, a
// product's picture thumbnails loaded from the shop server, and small framed status tags.
#include "core/ui/snack_bar_host.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QRgb>
#include <QSet>
#include <QString>

class QFrame;
class QLabel;
class QNetworkAccessManager;
class QWidget;

namespace productkit {

using Kind = core::SnackBarHost::Kind;

void showSnack(const QWidget *from, const QString &text, Kind kind, int durationMs = 4000);

// A white card with the theme's padding and a vertical layout.
QFrame *card(QWidget *parent);
// A wrapping plain-text label in a variant of the theme (none when empty).
QLabel *text(const QString &value, const QString &variant, QWidget *parent);

// A centred Material icon, `px` pixels square.
QLabel *bigIcon(const QString &name, QRgb color, QWidget *parent, int px = 64);
// What a list shows without rows: a big grey icon, the title (named `titleName`) and a hint,
// centred.
QWidget *emptyPage(
    const QString &iconName, const QString &title, const QString &hint, const QString &titleName, QWidget *parent);

// A small framed label in a tone of the theme ("success", "error", "warning", "primary", "neutral").
QLabel *makeTag(const QString &text, const QString &tone, QWidget *parent);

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
