/*
 * Polls a scale and keeps the last good weight and the last error for display. start, the timer's
 * ticks and a manual call lead to _readWeight, which lets one reading run at a time and notifies
 * at its start and end. stop clears the active flag, so an answer that arrives later is dropped.
 */
#include "providers/devices/weight_reading.h"

#include "core/coro.h"
#include "providers/devices/weight_scale_provider.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"

WeightReading::WeightReading(WeightScaleProvider &scale, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_scale(scale)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &WeightReading::tick);
}

void WeightReading::start()
{
    m_active = true;
    m_timer.start();
    core::runDetached(_readWeight(), QStringLiteral("WeightDialog"));
}

void WeightReading::stop()
{
    m_active = false;
    m_timer.stop();
}

QString WeightReading::figureText() const
{
    return m_weight ? numfmt::formatFixed(*m_weight, 3) + QStringLiteral(" kg") : QStringLiteral("---");
}

void WeightReading::tick()
{
    if (m_autoReading && !m_reading)
        core::runDetached(_readWeight(), QStringLiteral("WeightDialog"));
}

void WeightReading::_toggleAutoRead()
{
    m_autoReading = !m_autoReading;
    notifyListeners();
}

QCoro::Task<void> WeightReading::_readWeight()
{
    if (!m_active || m_reading)
        co_return;
    auto alive = core::aliveGuard(this);
    // Raised before the await, so a tick or a second call that comes while the scale answers
    // starts no other reading. The old weight is left alone, and a failed reading does not blank
    // the figure.
    m_reading = true;
    m_error.reset();
    notifyListeners();
    try {
        const WeightResult result = co_await m_scale.readWeight();
        // This object may be destroyed or stopped during the await; alive has to be tested before
        // m_active, which is a member.
        if (!alive || !m_active)
            co_return;
        if (result.success)
            m_weight = result.weight;
        else
            m_error = result.error.value_or(TranslationExtension::tr(QStringLiteral("error_reading_weight")));
    } catch (const std::exception &) {
        if (!alive || !m_active)
            co_return;
        m_error = TranslationExtension::tr(QStringLiteral("error_reading_weight"));
    }
    m_reading = false;
    notifyListeners();
}
