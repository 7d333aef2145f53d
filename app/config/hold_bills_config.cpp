/*
 * Reads the limit from EnvConfig at each call and falls back to the default.
 */
#include "config/hold_bills_config.h"

#include "config/env_config.h"
#include "core/console_log.h"

namespace {
const core::Logger kLog { QStringLiteral("HoldBillsConfig") };
} // namespace

int HoldBillsConfig::maxCount()
{
    if (!EnvConfig::isLoaded()) {
        kLog.given(core::mark::memo, QStringLiteral(".env not initialized, using default maxCount: 50"));
        return kDefaultMaxCount;
    }
    const QString text = EnvConfig::value(QStringLiteral("HOLD_BILLS_MAX_COUNT")).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    // An absent key gives a null string, whose conversion fails just as "12a" does, so both end at
    // 50.
    return ok ? value : kDefaultMaxCount;
}
