#pragma once
// What the product and category pages share: their yes/no questions and a product's picture
// thumbnails loaded from the shop server.
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

class QNetworkAccessManager;
class QWidget;

namespace productkit {

struct Question
{
    QString objectName;
    QString title;
    QString text;
    QString notice; // an orange line with a warning icon under the text; none when empty
    QString cancelLabel = QStringLiteral("ยกเลิก");
    QString confirmLabel;
    QString confirmVariant = QStringLiteral("danger"); // "danger", "warning", "success" or ""
    QString cancelObjectName; // the buttons' names when a page gives them its own
    QString confirmObjectName;
};
// The question before deleting a record: `title`, "Are you sure you want to delete "<name>"?",
// "Cancel" and a red "Delete".
Question deleteQuestion(const QString &objectName, const QString &title, const QString &name);
// A question titled `title` asking `text`, "ยกเลิก" beside a red `confirmLabel`.
Question confirmQuestion(
    const QString &objectName, const QString &title, const QString &text, const QString &confirmLabel);
// The Thai question before deleting: "ยืนยันการลบ", `text`, "ยกเลิก" and a red "ลบ".
Question confirmDelete(const QString &objectName, const QString &text);
// Opens the question over `parent`'s window; true only for its confirming button.
QCoro::Task<bool> ask(QWidget *parent, Question question);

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
