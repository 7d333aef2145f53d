#pragma once
// A stand-in label scale for one test. The scale's port is fixed (5001), so each run listens on
// a loopback address of its own, picked at random; none when twenty tries found no free one.
#include "devices/label_scale_receiver.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QString>
#include <memory>

namespace scaletest {

inline std::unique_ptr<standin::LabelScaleReceiver> startReceiver(QString *address)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QRandomGenerator *random = QRandomGenerator::global();
        const QString candidate = QStringLiteral("127.%1.%2.%3")
                                      .arg(random->bounded(1, 255))
                                      .arg(random->bounded(1, 255))
                                      .arg(random->bounded(2, 255));
        standin::LabelScaleOptions options;
        options.host = QHostAddress(candidate);
        auto scale = std::make_unique<standin::LabelScaleReceiver>(options);
        if (scale->start()) {
            *address = candidate;
            return scale;
        }
    }
    return nullptr;
}

} // namespace scaletest
