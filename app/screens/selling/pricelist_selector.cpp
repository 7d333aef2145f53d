/*
 * Keeps a combo box in step with the price list that applies to the cart. Construction shows a
 * busy page and starts _loadOptions, which fills the box from PricelistSelectorState and then
 * turns to it. A pick runs choose, which may put a question to the cashier before the state
 * applies the list. The box is never taken as the truth: cart changes and the outcomes of a pick
 * go through refresh, which selects whatever the state reports as in effect.
 */
#include "screens/selling/pricelist_selector.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/pricelist_selector_state.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/question_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>

namespace {

// An option without an id is stored as an empty QVariant and comes back as nullopt, so it equals
// an effective id of none instead of turning into id 0.
std::optional<qint64> idOf(const QVariant &data)
{
    return data.isValid() && !data.isNull() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
}

} // namespace

PricelistSelector::PricelistSelector(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_cart(scope.get<CartProvider>())
    , m_state(new PricelistSelectorState(scope.get<CartProvider>(), scope.get<ProductProvider>(), this))
{
    setObjectName(QStringLiteral("pricelistSelector"));
    setFixedHeight(AppTheme::kControlHeight);
    m_stack = new QStackedLayout(this);
    auto *busy = new QWidget(this);
    auto *busyLayout = new QHBoxLayout(busy);
    busyLayout->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 16, busy), 0, Qt::AlignCenter);
    m_box = new QComboBox(this);
    m_box->setObjectName(QStringLiteral("pricelistBox"));
    m_box->setPlaceholderText(PricelistSelectorState::normalName());
    m_stack->addWidget(busy);
    m_stack->addWidget(m_box);
    // activated fires for the user's picks only, so the setCurrentIndex in refresh cannot start
    // another choose.
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        core::runDetached(choose(idOf(m_box->itemData(index))), QStringLiteral("PricelistSelector"));
    });
    connect(&m_cart, &core::ChangeNotifier::changed, this, &PricelistSelector::refresh);
    core::runDetached(_loadOptions(), QStringLiteral("PricelistSelector"));
}

bool PricelistSelector::isLoading() const
{
    return m_state->isLoading();
}

const QList<QJsonObject> &PricelistSelector::options() const
{
    return m_state->options();
}

QCoro::Task<void> PricelistSelector::_loadOptions()
{
    // The widget may be destroyed while the options load; the guard is tested before any member is
    // touched again.
    QPointer<PricelistSelector> self(this);
    m_stack->setCurrentIndex(0);
    co_await m_state->loadOptions();
    if (!self)
        co_return;
    m_box->clear();
    for (const QJsonObject &o : m_state->options()) {
        const std::optional<qint64> id = PricelistSelectorState::idOf(o);
        m_box->addItem(o.value(u"name").toString(), id ? QVariant(*id) : QVariant());
    }
    m_box->setEnabled(!m_state->options().isEmpty());
    m_stack->setCurrentIndex(1);
    refresh();
}

void PricelistSelector::refresh()
{
    // A cart change during the load is passed over, as _loadOptions calls refresh itself once the
    // box is filled.
    if (m_state->isLoading())
        return;
    const std::optional<qint64> effective = m_state->effectiveId();
    int at = -1;
    for (int i = 0; i < m_box->count(); ++i)
        if (idOf(m_box->itemData(i)) == effective)
            at = i;
    m_box->setCurrentIndex(at); // none: the hint "ราคาปกติ"
}

QCoro::Task<bool> PricelistSelector::_askMismatch(QString customerName)
{
    if (m_testAnswer) {
        const bool answer = *m_testAnswer; // a copy: QCoro would move the member out
        co_return answer;
    }
    questionkit::Question question
        = questionkit::confirmQuestion(QStringLiteral("pricelistMismatchQuestion"), QStringLiteral("ประเภทราคาไม่ตรงกัน"),
            QStringLiteral("ประเภทราคาที่เลือกไม่ตรงกับลูกค้า \"") + customerName
                + QStringLiteral("\"\n\nต้องการยกเลิกเลือกลูกค้าและใช้ประเภทราคาใหม่หรือไม่?"),
            QStringLiteral("ยกเลิกเลือกลูกค้า"));
    question.iconColor = QColor(AppTheme::kWarning);
    auto *dialog = new QuestionDialog(question, this);
    const std::optional<bool> yes = co_await core::askDialog(dialog);
    // A dialog that ends without an answer counts as no, which keeps the customer.
    co_return yes.value_or(false);
}

QCoro::Task<void> PricelistSelector::choose(std::optional<qint64> id)
{
    QPointer<PricelistSelector> self(this);
    if (m_state->isInEffect(id)) {
        refresh();
        co_return;
    }
    bool dropCustomer = false;
    if (const std::optional<QString> customer = m_state->mismatchedCustomer(id)) {
        const bool yes = co_await _askMismatch(*customer);
        if (!self)
            co_return;
        // The box already shows the refused pick, so refresh moves it back to the list still in
        // effect.
        if (!yes) {
            refresh();
            co_return;
        }
        dropCustomer = true;
    }
    co_await m_state->apply(id, dropCustomer);
    if (self)
        refresh();
}
