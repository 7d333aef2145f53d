/*
 * Holds one price list for a detail screen and runs its load, status change and delete, sharing
 * the code of the last two with PricelistListState. Requests are numbered through m_latest, so a
 * load overtaken by a newer request drops its answer. The shown list is replaced only by a whole
 * answer, and the card's texts are worked out from it when read.
 */
#include "providers/pricelists/pricelist_detail_state.h"

#include "providers/pricelists/pricelist_provider.h"
#include "services/api/api_exceptions.h"
#include "utils/number_format.h"

#include <exception>

PricelistDetailState::PricelistDetailState(PricelistProvider &provider, Pricelist pricelist, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_provider(&provider)
    , m_pricelist(std::move(pricelist))
{
}

PricelistDetailState::Face PricelistDetailState::face() const
{
    if (m_loading)
        return Face::loading;
    return m_error ? Face::failed : Face::shown;
}

void PricelistDetailState::setLoading(bool loading)
{
    // Callers store the new list or error first, so this one notification shows them together with
    // the end of loading.
    m_loading = loading;
    notifyListeners();
}

QCoro::Task<void> PricelistDetailState::load()
{
    const QPointer<PricelistDetailState> alive(this);
    if (!m_provider)
        co_return;
    const quint64 ticket = m_latest.begin();
    m_error.reset();
    setLoading(true);
    // The failure is carried out of the handler so that the check below covers both endings: an
    // overtaken load must not show its error either.
    std::exception_ptr failure;
    try {
        Pricelist answer = co_await m_provider->getPricelistStateless(m_pricelist.id);
        if (!alive || !m_latest.isLatest(ticket))
            co_return;
        m_pricelist = std::move(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    // An overtaken load leaves the loading flag alone, because it now belongs to the newer
    // request, which ends it.
    if (!alive || !m_latest.isLatest(ticket))
        co_return;
    if (failure)
        m_error = QStringLiteral("ไม่สามารถดึงรายละเอียดได้: ") + describeFailure(failure);
    setLoading(false);
}

QCoro::Task<PricelistDetailState::ChangeOutcome> PricelistDetailState::toggleStatus()
{
    const QPointer<PricelistDetailState> alive(this);
    // A load still running would otherwise put back the list as it was before the change.
    m_latest.begin();
    setLoading(true);
    // Asks for the opposite of the state shown now, so an active list is sent as inactive.
    ChangeOutcome outcome
        = co_await PricelistListState::toggleThrough(m_provider, m_pricelist.id, !m_pricelist.isActive);
    // The caller still gets the outcome when this object has gone; only the members are left
    // untouched.
    if (!alive)
        co_return outcome;
    // Without an answer the list stays as it was before the change.
    if (outcome.answer)
        m_pricelist = *outcome.answer;
    setLoading(false);
    co_return outcome;
}

QCoro::Task<PricelistDetailState::ChangeOutcome> PricelistDetailState::deletePricelist()
{
    const QPointer<PricelistDetailState> alive(this);
    // A default list takes no number and shows no spinner, so a load still running keeps its right
    // to finish.
    if (m_pricelist.isDefault)
        co_return co_await PricelistListState::deleteThrough(m_provider, m_pricelist);
    // Overtakes a running load, which would otherwise end the spinner in the middle of the delete.
    m_latest.begin();
    setLoading(true);
    ChangeOutcome outcome = co_await PricelistListState::deleteThrough(m_provider, m_pricelist);
    // After a delete the screen closes; the spinner stays until it does.
    if (alive && !outcome.ok)
        setLoading(false);
    co_return outcome;
}

QString PricelistDetailState::deleteQuestion() const
{
    return PricelistListState::deleteQuestion(m_pricelist.name) + QStringLiteral("\n\nการดำเนินการนี้ไม่สามารถยกเลิกได้");
}

std::optional<QString> PricelistDetailState::priceCountText() const
{
    // Prices that were not sent and an empty list of them are treated alike.
    if (!m_pricelist.prices || m_pricelist.prices->isEmpty())
        return std::nullopt;
    return QStringLiteral("มีสินค้า ") + QString::number(m_pricelist.prices->size())
        + QStringLiteral(" รายการในรายการราคานี้");
}

QList<ProductPrice> PricelistDetailState::shownPrices() const
{
    if (!m_pricelist.prices)
        return {};
    // With fewer than five prices mid() returns what there is, so no length check is needed.
    return m_pricelist.prices->mid(0, kShownPrices);
}

std::optional<QString> PricelistDetailState::moreText() const
{
    // Exactly five prices give no text; eight give a remainder of 3.
    if (!m_pricelist.prices || m_pricelist.prices->size() <= kShownPrices)
        return std::nullopt;
    return QStringLiteral("และอีก ") + QString::number(m_pricelist.prices->size() - kShownPrices)
        + QStringLiteral(" รายการ...");
}

QString PricelistDetailState::productText(const ProductPrice &price)
{
    return price.productName.value_or(QStringLiteral("สินค้า ID: ") + QString::number(price.productId));
}

QString PricelistDetailState::priceText(const ProductPrice &price)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(price.price, 2);
}

QString PricelistDetailState::timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("d/M/yyyy HH:mm"));
}
