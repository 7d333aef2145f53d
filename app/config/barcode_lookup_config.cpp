/*
 * Chooses the barcode service's address and time limits at each call, so a changed test value or
 * environment variable applies from the next call.
 */
#include "config/barcode_lookup_config.h"

namespace {
QString g_base;
std::chrono::milliseconds g_search {};
std::chrono::milliseconds g_add {};
} // namespace

QString BarcodeLookupConfig::baseUrl()
{
    QString base = g_base;
    if (base.isEmpty())
        base = qEnvironmentVariable("ORDELO_BARCODE_LOOKUP_URL").trimmed();
    if (base.isEmpty())
        base = QStringLiteral("http://127.0.0.1:8080/barcode-db/api");
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

std::chrono::milliseconds BarcodeLookupConfig::searchTimeout()
{
    // Zero, the initial value, means not set; a negative limit takes the default too.
    return g_search.count() > 0 ? g_search : std::chrono::milliseconds(30000);
}

std::chrono::milliseconds BarcodeLookupConfig::addTimeout()
{
    return g_add.count() > 0 ? g_add : std::chrono::milliseconds(10000);
}

void BarcodeLookupConfig::setForTests(
    const QString &baseUrl, std::chrono::milliseconds searchTimeout, std::chrono::milliseconds addTimeout)
{
    g_base = baseUrl;
    g_search = searchTimeout;
    g_add = addTimeout;
}
