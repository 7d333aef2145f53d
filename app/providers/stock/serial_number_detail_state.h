#pragma once
// What the serial-number detail asks for: one serial number's trace, loading at first, its
// failure's text, and the retry. Owned by the serial-number detail screen.
#include "core/change_notifier.h"
#include "models/stock/serial_number.h"
#include "providers/shared/paged_list.h"
#include "services/stock/serial_number_service.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class SerialNumberDetailState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SerialNumberDetailState)

public:
    explicit SerialNumberDetailState(QString serialNumber, QObject *parent = nullptr);

    const QString &serialNumber() const { return m_serialNumber; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<SerialNumberTrack> &track() const { return m_track; }

    QCoro::Task<void> loadTrack();

private:
    SerialNumberService m_service;
    QString m_serialNumber;
    LatestRequest m_latest;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<SerialNumberTrack> m_track;
};
