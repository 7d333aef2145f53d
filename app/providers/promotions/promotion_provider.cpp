/*
 * Holds the promotion list, its pagination, a loading flag and the last error, and runs the
 * service calls that change them. Create, update and delete share _change, which on success goes
 * on into a forced loadPromotions, so listeners see one unbroken loading phase from the call to
 * the fresh list. A status switch instead patches the matching row and leaves the loading flag
 * alone. After each service call the coroutines check that the provider still exists before they
 * touch its members.
 */
#include "providers/promotions/promotion_provider.h"

#include "core/console_log.h"

#include <QPointer>

namespace {
const core::Logger kLog { QStringLiteral("PromotionProvider") };
} // namespace

PromotionProvider::PromotionProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_service(std::make_shared<PromotionService>())
{
}

QCoro::Task<void> PromotionProvider::loadPromotions(bool forceRefresh, std::optional<QString> search)
{
    QPointer<PromotionProvider> self(this);
    // The local shared pointer keeps the service alive while the call is suspended, even if the
    // provider is destroyed meanwhile.
    const std::shared_ptr<PromotionService> service = m_service;
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    const PromotionListResult result = co_await service->getPromotions(kPerPage, forceRefresh, search);
    // The members are gone once the provider is destroyed, so the coroutine must end here without
    // writing the result.
    if (!self)
        co_return;
    if (result.success) {
        m_promotions = result.promotions;
        m_pagination = result.pagination;
        m_error.reset();
    } else {
        m_error = result.error.isEmpty() ? QStringLiteral("Failed to load promotions") : result.error;
        m_promotions.clear();
    }
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<bool> PromotionProvider::createPromotion(PromotionDraft draft)
{
    // The id 0 is only a filler, as the create branch of _change does not read it.
    return _change(Change::Create, 0, std::move(draft));
}

QCoro::Task<bool> PromotionProvider::updatePromotion(qint64 id, PromotionDraft draft)
{
    return _change(Change::Update, id, std::move(draft));
}

QCoro::Task<bool> PromotionProvider::deletePromotion(qint64 id)
{
    return _change(Change::Delete, id, {});
}

QCoro::Task<bool> PromotionProvider::_change(Change change, qint64 id, PromotionDraft draft)
{
    QPointer<PromotionProvider> self(this);
    const std::shared_ptr<PromotionService> service = m_service;
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    // Both tables are indexed by the numeric value of Change, so their order must stay Create,
    // Update, Delete: Change::Update is 1 and picks "update".
    static const QString kWhat[] = { QStringLiteral("create"), QStringLiteral("update"), QStringLiteral("delete") };
    static const QString kFallback[] = { QStringLiteral("Failed to create promotion"),
        QStringLiteral("Failed to update promotion"), QStringLiteral("Failed to delete promotion") };
    const QString what = kWhat[int(change)];
    const QString fallback = kFallback[int(change)];
    // Only the chosen branch is evaluated, so the draft is moved at most once; a delete leaves its
    // empty draft unused.
    QCoro::Task<PromotionResult> call = change == Change::Create ? service->createPromotion(std::move(draft))
        : change == Change::Update                               ? service->updatePromotion(id, std::move(draft))
                                                                 : service->deletePromotion(id);
    const PromotionResult result = co_await std::move(call);
    if (!self)
        co_return false;
    if (!result.success) {
        m_error = result.error.isEmpty() ? fallback : result.error;
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }
    kLog.line(core::mark::refresh, QStringLiteral("Reloading promotions after ") + what + QStringLiteral("..."));
    // The loading flag is still true here and loadPromotions clears it at its end. No member is
    // used after this await, so no further check of self is needed.
    co_await loadPromotions(true);
    // True tells that the change itself succeeded. If only the reload failed, the result is still
    // true and the failure stands in error().
    co_return true;
}

QCoro::Task<bool> PromotionProvider::togglePromotionStatus(qint64 id)
{
    QPointer<PromotionProvider> self(this);
    const std::shared_ptr<PromotionService> service = m_service;
    const PromotionResult result = co_await service->togglePromotionStatus(id);
    if (!self)
        co_return false;
    if (!result.success) {
        // Assigning a string makes the optional present even when the text is empty, so error()
        // tests true after each failed switch.
        m_error = result.error;
        notifyListeners();
        co_return false;
    }
    const qint64 toggledId = result.data.value(u"id").toInteger();
    const QJsonValue flag = result.data.value(u"is_enable");
    // The server's answer decides the new flag, not a flip of the old one; an answer without a
    // boolean is_enable counts as enabled.
    const bool enabled = flag.isBool() ? flag.toBool() : true;
    for (Promotion &promotion : m_promotions) {
        if (promotion.id == toggledId) {
            promotion = promotion.copyWith(enabled);
            kLog.line(core::mark::refresh,
                QStringLiteral("Updated promotion ") + QString::number(toggledId) + QStringLiteral(" status to ")
                    + (enabled ? QStringLiteral("true") : QStringLiteral("false")));
            notifyListeners();
            // Leaving the loop right after the notification means that a listener which changes
            // the list cannot disturb the iteration.
            break;
        }
    }
    co_return true;
}
