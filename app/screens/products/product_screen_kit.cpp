#include "screens/products/product_screen_kit.h"

#include "core/ui/dialog_end.h"
#include "theme/app_theme.h"
#include "widgets/dialogs/warning_confirm_dialog.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QVBoxLayout>

namespace productkit {

Question deleteQuestion(const QString &objectName, const QString &title, const QString &name)
{
    Question question;
    question.objectName = objectName;
    question.title = title;
    question.text = QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"?");
    question.cancelLabel = QStringLiteral("Cancel");
    question.confirmLabel = QStringLiteral("Delete");
    return question;
}

Question confirmQuestion(
    const QString &objectName, const QString &title, const QString &text, const QString &confirmLabel)
{
    Question question;
    question.objectName = objectName;
    question.title = title;
    question.text = text;
    question.confirmLabel = confirmLabel;
    return question;
}

Question confirmDelete(const QString &objectName, const QString &text)
{
    return confirmQuestion(objectName, QStringLiteral("ยืนยันการลบ"), text, QStringLiteral("ลบ"));
}

QCoro::Task<bool> ask(QWidget *parent, Question question)
{
    WarningConfirmDialog::Content content;
    content.objectName = question.objectName;
    content.title = question.title;
    content.text = question.text;
    content.cancelLabel = question.cancelLabel;
    content.confirmLabel = question.confirmLabel;
    content.confirmVariant = question.confirmVariant;
    if (question.confirmVariant == u"warning")
        content.iconColor = QColor(AppTheme::kWarning);
    else if (question.confirmVariant == u"success") {
        content.iconName = QStringLiteral("check_circle");
        content.iconColor = QColor(AppTheme::kSuccess);
    }
    auto *dialog = new WarningConfirmDialog(content, parent ? parent->window() : nullptr);
    if (!question.confirmObjectName.isEmpty())
        dialog->confirmButton()->setObjectName(question.confirmObjectName);
    if (!question.cancelObjectName.isEmpty() && dialog->cancelButton())
        dialog->cancelButton()->setObjectName(question.cancelObjectName);
    if (!question.notice.isEmpty()) {
        auto *notice = new QLabel(QStringLiteral("⚠ ") + question.notice, dialog);
        notice->setObjectName(QStringLiteral("questionNotice"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        AppTheme::setVariant(notice, QStringLiteral("warning"));
        dialog->contentLayout()->addWidget(notice);
    }
    dialog->open();
    const std::optional<int> answer = co_await core::dialogEnd(dialog);
    co_return answer == QDialog::Accepted;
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
