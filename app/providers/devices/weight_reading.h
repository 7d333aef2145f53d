#pragma once
// The state of the counter's weight dialog: the latest good weight, whether a reading is under
// way, the latest failure, and the once-a-second automatic reading (which skips a tick while a
// reading runs, so readings never overlap). Owned by WeightDialog, which only draws it.
#include "core/change_notifier.h"

#include <QCoroTask>
#include <QTimer>
#include <optional>

class WeightScaleProvider;

class WeightReading final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeightReading)

public:
    static constexpr int kTickMs = 1000;

    explicit WeightReading(WeightScaleProvider &scale, QObject *parent = nullptr);

    // Starts the timer and a first reading at once.
    void start();
    // Stops reading; a reading under way then ends without changing anything.
    void stop();

    std::optional<double> weight() const { return m_weight; }
    bool isReading() const { return m_reading; }
    std::optional<QString> error() const { return m_error; }
    bool isAutoReading() const { return m_autoReading; }
    // A weight above 0 and no reading under way.
    bool canAccept() const { return m_weight && *m_weight > 0 && !m_reading; }
    // "1.235 kg": the weight with three decimals, or "---" without one.
    QString figureText() const;

    // One reading (the refresh button, the timer's ticks).
    QCoro::Task<void> _readWeight();
    void _toggleAutoRead();

private:
    void tick();

    WeightScaleProvider &m_scale;
    QTimer m_timer;
    std::optional<double> m_weight;
    std::optional<QString> m_error;
    bool m_reading = false;
    bool m_autoReading = true;
    bool m_active = false;
};
