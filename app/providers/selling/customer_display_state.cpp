/*
 * Turns the messages of the counter's window into the state that the customer display draws.
 * handleMethodCall passes each message to a handler that checks its JSON, stores the cart or the
 * QR code, notifies the listeners and restarts the idle countdown; mode() then works out the page
 * from the stored fields on demand. The idle countdown needs a loaded picture setting and a
 * display without a sale, so settings are loaded before the timer is started. The coroutines check
 * that the object still exists after each wait.
 */
#include "providers/selling/customer_display_state.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/json_reader.h"
#include "providers/settings/settings_provider.h"
#include "services/selling/customer_display_manager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <limits>

namespace {
const core::Logger kLog { QStringLiteral("CustomerDisplay") };

// The envelope's "data": an object, or none when it is missing or null.
std::optional<QJsonObject> envelopeData(const QString &argument)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(argument.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw core::JsonError(QStringLiteral("the message is not a JSON object"));
    // A missing key reads as Undefined, which is treated like an explicit null; any other value
    // that is not an object is an error.
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        return std::nullopt;
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("\"data\" is not an object"));
    return data.toObject();
}

// A key that must be of one kind when it is present and not null.
void requireKind(const QJsonObject &object, const QString &key, QJsonValue::Type kind)
{
    const QJsonValue value = object.value(key);
    if (!value.isUndefined() && !value.isNull() && value.type() != kind)
        throw core::JsonError(QStringLiteral("\"") + key + QStringLiteral("\" has the wrong type"));
}

std::optional<QString> methodOf(const std::optional<QJsonObject> &cart)
{
    // An absent cart, a missing key and a null all come out as "no method", so callers need only
    // one test.
    if (!cart)
        return std::nullopt;
    const QJsonValue value = cart->value(QStringLiteral("paymentMethod"));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

bool hasLines(const std::optional<QJsonObject> &cart)
{
    return cart && cart->value(QStringLiteral("items")).isArray()
        && !cart->value(QStringLiteral("items")).toArray().isEmpty();
}
} // namespace

CustomerDisplayState::CustomerDisplayState(SettingsProvider &settings, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_settings(&settings)
{
    // The timer fires once per countdown; only _startIdleTimer arms it again.
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        m_idle = true;
        kLog.info(QStringLiteral("Idle time reached - showing the idle picture"));
        notifyListeners();
    });
    // A settings change redraws the display too, as the listeners are notified through this
    // object.
    connect(&settings, &SettingsProvider::changed, this, &CustomerDisplayState::notifyListeners);
}

CustomerDisplayState::~CustomerDisplayState() = default;

SettingsProvider &CustomerDisplayState::settings() const
{
    return *m_settings;
}

void CustomerDisplayState::start()
{
    // The zero delay lets the event loop run first, and with this object as context the call is
    // dropped if the object is destroyed before then.
    QTimer::singleShot(0, this, [this] { core::runDetached(_loadSettings(), QStringLiteral("CustomerDisplay")); });
}

bool CustomerDisplayState::_shouldShowPromptPayQR(const std::optional<QString> &methodName)
{
    if (!methodName || methodName->isEmpty())
        return false;
    const QString lower = methodName->toLower();
    return lower.contains(QStringLiteral("prompt")) || lower.contains(QStringLiteral("พร้อมเพย์"));
}

CustomerDisplayState::Mode CustomerDisplayState::mode() const
{
    if (m_loading)
        return Mode::Loading;
    // The idle picture can rank above both QR pages because a cart update or a QR message with
    // data clears m_idle.
    if (m_idle && m_idleConfig && !m_idleConfig->url().isEmpty())
        return Mode::IdlePicture;
    // Both the code and its amount are needed; with one missing, the choice falls through to the
    // pages below.
    if (m_beamQrCodeData && m_beamQrAmount)
        return Mode::GatewayQr;
    if (_shouldShowPromptPayQR(paymentMethod()))
        return Mode::PromptPayQr;
    if (!m_cartData)
        return Mode::Empty;
    const QJsonValue items = m_cartData->value(QStringLiteral("items"));
    if (items.isArray() && items.toArray().isEmpty())
        return Mode::Empty;
    return Mode::Cart;
}

std::optional<int> CustomerDisplayState::idleTimerIntervalMs() const
{
    return m_idleTimer.isActive() ? std::optional<int>(m_idleTimer.interval()) : std::nullopt;
}

std::optional<QString> CustomerDisplayState::paymentMethod() const
{
    return methodOf(m_cartData);
}

double CustomerDisplayState::grandTotal() const
{
    if (!m_cartData)
        return 0;
    // A missing summary reads as an empty object and a missing total as 0, so no step here can
    // fail.
    return m_cartData->value(QStringLiteral("summary")).toObject().value(QStringLiteral("grandTotal")).toDouble(0);
}

void CustomerDisplayState::handleMethodCall(const QString &method, const QString &argument)
{
    if (method == CustomerDisplayManager::kCartUpdate)
        _onCartUpdate(argument);
    else if (method == CustomerDisplayManager::kBeamQrCode)
        _onBeamQrCode(argument);
    else if (method == CustomerDisplayManager::kReloadIdleConfig)
        core::runDetached(_reloadIdleConfig(), QStringLiteral("CustomerDisplay"));
}

void CustomerDisplayState::_onCartUpdate(const QString &argument)
{
    // Parsing and kind checks come before any member is written, so a message that throws leaves
    // the previous cart on the display.
    const std::optional<QJsonObject> data = envelopeData(argument);
    if (data) {
        requireKind(*data, QStringLiteral("items"), QJsonValue::Array);
        requireKind(*data, QStringLiteral("paymentMethod"), QJsonValue::String);
        requireKind(*data, QStringLiteral("discounts"), QJsonValue::Array);
        requireKind(*data, QStringLiteral("summary"), QJsonValue::Object);
    }
    const std::optional<QString> newMethod = methodOf(data);
    // Must be read before m_cartData is replaced below, or the change of payment method could not
    // be seen.
    const std::optional<QString> previousMethod = methodOf(m_cartData);
    // No lines and no payment method mean that the last sale is over; an absent cart counts as
    // well.
    const bool newBill = !hasLines(data) && !newMethod;
    m_cartData = data;
    // The gateway QR code goes when payment moves away from PromptPay, such as "PromptPay" to
    // "Cash", or when a new bill begins. An update that stays on PromptPay keeps the code.
    if ((_shouldShowPromptPayQR(previousMethod) && !_shouldShowPromptPayQR(newMethod)) || newBill) {
        m_beamQrCodeData.reset();
        m_beamQrAmount.reset();
    }
    notifyListeners();
    Q_EMIT scrollToEndRequested();
    // Runs after the cart is stored, because _startIdleTimer looks at the new cart to decide
    // whether the countdown may begin.
    _resetIdleState();
}

void CustomerDisplayState::_onBeamQrCode(const QString &argument)
{
    const std::optional<QJsonObject> data = envelopeData(argument);
    if (!data)
        return;
    requireKind(*data, QStringLiteral("qrCodeData"), QJsonValue::String);
    requireKind(*data, QStringLiteral("amount"), QJsonValue::Double);
    const QJsonValue qr = data->value(QStringLiteral("qrCodeData"));
    const QJsonValue amount = data->value(QStringLiteral("amount"));
    // A missing or null field clears the old value, so a new code is never paired with the amount
    // of an earlier one.
    m_beamQrCodeData = qr.isString() ? std::optional<QString>(qr.toString()) : std::nullopt;
    m_beamQrAmount = amount.isDouble() ? std::optional<double>(amount.toDouble()) : std::nullopt;
    notifyListeners();
    // The extra time lengthens the countdown: a setting of 60 seconds gives 90 after a QR message,
    // provided no sale is on the display.
    _resetIdleState(kGatewayExtraSeconds);
}

QCoro::Task<void> CustomerDisplayState::_loadSettings()
{
    auto alive = core::aliveGuard(this);
    // The QPointer turns null if the provider is destroyed, in which case the load is skipped.
    QPointer<SettingsProvider> settings = m_settings;
    if (settings)
        co_await settings->loadSettings();
    // The display may have been closed during the wait; no member may be touched before this
    // check.
    if (!alive)
        co_return;
    m_loading = false;
    notifyListeners();
    // The setting has to be read before the timer starts, since _startIdleTimer does nothing
    // without m_idleConfig.
    _loadIdleMediaConfig();
    _startIdleTimer();
}

QCoro::Task<void> CustomerDisplayState::_reloadIdleConfig()
{
    auto alive = core::aliveGuard(this);
    // The countdown and the picture are dropped before the wait, so the old picture cannot appear
    // while the new setting is loading.
    _cancelIdleTimer();
    if (m_idle) {
        m_idle = false;
        notifyListeners();
    }
    QPointer<SettingsProvider> settings = m_settings;
    if (settings)
        co_await settings->loadSettings(true);
    if (!alive)
        co_return;
    _loadIdleMediaConfig();
    _startIdleTimer();
    notifyListeners();
}

void CustomerDisplayState::_loadIdleMediaConfig()
{
    // Cleared first, so that a setting which was removed or has lost its picture does not leave
    // the earlier one in use.
    m_idleConfig.reset();
    if (!m_settings)
        return;
    const std::optional<QString> value = m_settings->getSettingValue(QStringLiteral("customer_screen_config"));
    if (!value) {
        kLog.info(QStringLiteral("No customer_screen_config - no idle picture"));
        return;
    }
    const CustomerScreenConfig config = CustomerScreenConfig::fromJsonString(*value);
    if (config.url().isEmpty()) {
        kLog.info(QStringLiteral("customer_screen_config has no picture - no idle picture"));
        return;
    }
    m_idleConfig = config;
}

void CustomerDisplayState::_startIdleTimer(int additionalSeconds)
{
    if (!m_idleConfig) {
        kLog.info(QStringLiteral("No idle picture configured - idle timer not started"));
        return;
    }
    // With lines in the cart or a PromptPay payment open, no countdown begins, so the picture
    // cannot cover a sale.
    if (hasLines(m_cartData) || _shouldShowPromptPayQR(paymentMethod())) {
        kLog.info(QStringLiteral("A sale is on the display - idle timer not started"));
        return;
    }
    m_idleTimer.stop();
    // Computed in 64 bits because the milliseconds can exceed an int: 3,000,000 seconds is
    // 3,000,000,000 ms, which is cut to 2,147,483,647. A negative sum becomes 0.
    const qint64 seconds = qint64(m_idleConfig->time()) + additionalSeconds;
    m_idleTimer.start(int(std::clamp<qint64>(seconds * 1000, 0, std::numeric_limits<int>::max())));
}

void CustomerDisplayState::_cancelIdleTimer()
{
    if (!m_idleTimer.isActive())
        return;
    m_idleTimer.stop();
    kLog.info(QStringLiteral("Idle timer cancelled"));
}

void CustomerDisplayState::_resetIdleState(int additionalSeconds)
{
    // The old countdown is stopped even when _startIdleTimer then declines to start a new one, as
    // happens once a sale has lines.
    _cancelIdleTimer();
    if (m_idle) {
        m_idle = false;
        notifyListeners();
    }
    _startIdleTimer(additionalSeconds);
}
