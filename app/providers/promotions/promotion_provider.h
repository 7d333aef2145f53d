#pragma once
// The application-wide holder of the back office's promotion screens: the list the list screen
// shows, and the create, update, status change and delete the form and list make. Never throws:
// failures land in error().
#include "core/change_notifier.h"
#include "services/promotions/promotion_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <memory>
#include <optional>

class PromotionProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PromotionProvider)

public:
    explicit PromotionProvider(QObject *parent = nullptr);

    static constexpr int kPerPage = 20;

    const QList<Promotion> &promotions() const { return m_promotions; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    // Absent until the first successful load; never cleared afterwards.
    const std::optional<QJsonObject> &pagination() const { return m_pagination; }

    QCoro::Task<void> loadPromotions(bool forceRefresh = false, std::optional<QString> search = std::nullopt);
    // Each reloads the first page from the server on success (replacing the cache).
    QCoro::Task<bool> createPromotion(PromotionDraft draft);
    QCoro::Task<bool> updatePromotion(qint64 id, PromotionDraft draft);
    QCoro::Task<bool> deletePromotion(qint64 id);
    // Changes the listed copy's flag in place; no reload.
    QCoro::Task<bool> togglePromotionStatus(qint64 id);

private:
    enum class Change { Create, Update, Delete };
    QCoro::Task<bool> _change(Change change, qint64 id, PromotionDraft draft);

    std::shared_ptr<PromotionService> m_service;
    QList<Promotion> m_promotions;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_pagination;
};
