/*
 * Derives what the promotion list shows from PromotionProvider and hands the list's requests on to
 * it. It keeps no copy of the rows, the loading flag or the error: the getters read the provider
 * when called, and the provider's change signal is passed on so that listeners read again. A
 * request returns the provider's own task, and once that has ended the outcome getters build their
 * text from its bool and the provider's current error.
 */
#include "providers/promotions/promotion_list_state.h"

#include "providers/promotions/promotion_provider.h"

#include <QJsonObject>
#include <QJsonValue>

PromotionListState::PromotionListState(PromotionProvider &provider, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_provider(provider)
{
    // With this as the receiver, Qt drops the connection when the state is destroyed, so a
    // provider that lives longer does not call into a dead object.
    connect(&m_provider, &core::ChangeNotifier::changed, this, &PromotionListState::notifyListeners);
}

PromotionListState::Face PromotionListState::face() const
{
    // Loading is tested first because a load clears the error at its start but leaves the old rows
    // in place until the answer comes; tested last, a reload would show as rows.
    if (m_provider.isLoading())
        return Face::loading;
    if (m_provider.error())
        return Face::failed;
    if (m_provider.promotions().isEmpty())
        return Face::empty;
    return Face::rows;
}

const std::optional<QString> &PromotionListState::errorText() const
{
    return m_provider.error();
}

const QList<Promotion> &PromotionListState::promotions() const
{
    return m_provider.promotions();
}

std::optional<QString> PromotionListState::totalLine() const
{
    const std::optional<QJsonObject> &pagination = m_provider.pagination();
    if (!pagination)
        return std::nullopt;
    const QJsonValue total = pagination->value(u"total");
    // A total of 42 gives "ทั้งหมด 42 โปรโมชั่น". A missing key yields an undefined value, which
    // is no double either and so ends as "-".
    return QStringLiteral("ทั้งหมด ") + (total.isDouble() ? QString::number(total.toInteger()) : QStringLiteral("-"))
        + QStringLiteral(" โปรโมชั่น");
}

QCoro::Task<void> PromotionListState::load()
{
    return m_provider.loadPromotions();
}

QCoro::Task<void> PromotionListState::search(QString text)
{
    // The text is passed as a present optional even when it is empty, unlike load(), which passes
    // none.
    return m_provider.loadPromotions(false, text);
}

QCoro::Task<bool> PromotionListState::toggleStatus(qint64 id)
{
    return m_provider.togglePromotionStatus(id);
}

QCoro::Task<bool> PromotionListState::remove(qint64 id)
{
    return m_provider.deletePromotion(id);
}

QString PromotionListState::toggleOutcome(bool ok, bool enabled) const
{
    // Three arguments select the static overload. The error is read at this moment, and the next
    // load or change resets it, so the text has to be fetched before another request starts.
    return toggleOutcome(ok, m_provider.error(), enabled);
}

QString PromotionListState::deleteOutcome(bool ok) const
{
    // A failed delete leaves a non-empty error, because the provider puts its own fallback in
    // place of an empty one.
    return deleteOutcome(ok, m_provider.error());
}

QString PromotionListState::typeLabel(qint64 type)
{
    static const QString kLabels[] = { QStringLiteral("แต้มแลกสินค้า"), QStringLiteral("ส่วนลดตามเงื่อนไขยอดซื้อ"),
        QStringLiteral("ส่วนลดเงื่อนไขสินค้า"), QStringLiteral("ส่วนลดเงื่อนไขกลุ่มสินค้า"), QStringLiteral("แต้มแลกส่วฤลดอย่างเดียว"),
        QStringLiteral("ส่วนลดตามหมวดหมู่สินค้า"), QStringLiteral("ส่วนลดตามการจัดเซต") };
    return type >= 1 && type <= 7 ? kLabels[type - 1] : QStringLiteral("ไม่ระบุ");
}

QString PromotionListState::statusTone(const QString &status, bool enabled)
{
    if (!enabled)
        return QStringLiteral("warning");
    const QString s = status.toLower();
    if (s == u"active")
        return QStringLiteral("success");
    if (s == u"upcoming")
        return QStringLiteral("primary");
    if (s == u"deleted")
        return QStringLiteral("error");
    return QStringLiteral("neutral");
}

QString PromotionListState::dateRange(const Promotion &promotion)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    return promotion.startDate.toString(format) + QStringLiteral(" - ") + promotion.endDate.toString(format);
}

QString PromotionListState::actionWord(bool enabled)
{
    return enabled ? QStringLiteral("ปิดการใช้งาน") : QStringLiteral("เปิดการใช้งาน");
}

QString PromotionListState::toggleQuestion(const QString &name, bool enabled)
{
    return QStringLiteral("คุณต้องการ") + actionWord(enabled) + QStringLiteral("โปรโมชั่น \"") + name
        + QStringLiteral("\" หรือไม่?");
}

QString PromotionListState::deleteQuestion(const QString &name)
{
    return QStringLiteral("คุณต้องการลบโปรโมชั่น \"") + name + QStringLiteral("\" หรือไม่?");
}

QString PromotionListState::toggleOutcome(bool ok, const std::optional<QString> &error, bool enabled)
{
    if (ok)
        return actionWord(enabled) + QStringLiteral("โปรโมชั่นสำเร็จ");
    // The emptiness test matters for a switch: the provider stores the service's error as it is,
    // so the optional can be present and still hold no text.
    return error && !error->isEmpty() ? *error : actionWord(enabled) + QStringLiteral("โปรโมชั่นไม่สำเร็จ");
}

QString PromotionListState::deleteOutcome(bool ok, const std::optional<QString> &error)
{
    if (ok)
        return QStringLiteral("ลบโปรโมชั่นสำเร็จ");
    return error && !error->isEmpty() ? *error : QStringLiteral("ลบโปรโมชั่นไม่สำเร็จ");
}
