/*
 * Reads, writes and copies the dot-matrix form layout. The field lists in the header drive it:
 * each conversion defines a small macro, expands the number and flag lists with it and undefines
 * it, so a row added there reaches reading, writing and copying together. Stored text passes from
 * fromSetting to fromJson to fromMap, and errors thrown on the way are caught only in fromSetting.
 */
#include "models/dotmatrix/dot_matrix_config.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "utils/number_format.h"

#include <QJsonDocument>

namespace {

bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

double configNumber(const QJsonObject &map, const QString &key, double missing)
{
    const QJsonValue value = map.value(key);
    if (absent(value))
        return missing;
    // Text such as "20" is refused, not converted; only an absent or null key gets the fallback.
    if (!value.isDouble())
        throw core::JsonError(QStringLiteral("\"%1\" is not a number").arg(key));
    return value.toDouble();
}

bool flagOf(const QJsonObject &map, const QString &key, bool missing)
{
    const QJsonValue value = map.value(key);
    if (absent(value))
        return missing;
    if (!value.isBool())
        throw core::JsonError(QStringLiteral("\"%1\" is not a flag").arg(key));
    return value.toBool();
}

} // namespace

DotMatrixConfig DotMatrixConfig::fromMap(const QJsonObject &map)
{
    DotMatrixConfig config;
// The row for footerY expands to config.footerY = configNumber(map, "footerY", 700). The
// stringized name is the stored key, so renaming a row makes layouts already saved under the old
// key fall back to the missing value.
#define ORDELO_DM_READ(name, fresh, missing) config.name = configNumber(map, QStringLiteral(#name), missing);
    ORDELO_DOT_MATRIX_NUMBERS(ORDELO_DM_READ)
#undef ORDELO_DM_READ
#define ORDELO_DM_READ(name, fresh, missing) config.name = flagOf(map, QStringLiteral(#name), missing);
    ORDELO_DOT_MATRIX_FLAGS(ORDELO_DM_READ)
#undef ORDELO_DM_READ
    return config;
}

DotMatrixConfig DotMatrixConfig::fromJson(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw core::JsonError(QStringLiteral("the layout is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw core::JsonError(QStringLiteral("the layout is not a JSON object"));
    return fromMap(document.object());
}

DotMatrixConfig DotMatrixConfig::fromSetting(const QString &text, const QString &owner)
{
    // An empty setting and "{}" give different layouts: the first takes the new-record values,
    // with footerY 350, the second the missing-key values, with footerY 700.
    if (text.isEmpty())
        return defaultConfig();
    try {
        return fromJson(text);
    } catch (const core::JsonError &error) {
        // One bad value discards the whole stored layout, since fromMap throws before returning
        // anything.
        core::Logger(owner).warning(
            QStringLiteral("Error parsing DotMatrixConfig, using the default layout: ") + error.message());
    }
    return defaultConfig();
}

QJsonObject DotMatrixConfig::toMap() const
{
    QJsonObject map;
#define ORDELO_DM_WRITE(name, fresh, missing) map.insert(QStringLiteral(#name), name);
    ORDELO_DOT_MATRIX_NUMBERS(ORDELO_DM_WRITE)
    ORDELO_DOT_MATRIX_FLAGS(ORDELO_DM_WRITE)
#undef ORDELO_DM_WRITE
    return map;
}

QString DotMatrixConfig::toJson() const
{
    return QString::fromUtf8(QJsonDocument(toMap()).toJson(QJsonDocument::Compact));
}

DotMatrixConfig DotMatrixConfig::copyWith(const Changes &changes) const
{
    DotMatrixConfig copy = *this;
// Tests whether the optional is set, not its value, so a change to 0 or false is applied too.
#define ORDELO_DM_COPY(name, fresh, missing)                                                                           \
    if (changes.name)                                                                                                  \
        copy.name = *changes.name;
    ORDELO_DOT_MATRIX_NUMBERS(ORDELO_DM_COPY)
    ORDELO_DOT_MATRIX_FLAGS(ORDELO_DM_COPY)
#undef ORDELO_DM_COPY
    return copy;
}

// Shows only the three section origins, so two layouts that differ elsewhere can give the same
// text.
QString DotMatrixConfig::toString() const
{
    const auto pair
        = [](double x, double y) -> QString { return numfmt::formatShortest(x) + u',' + numfmt::formatShortest(y); };
    return QStringLiteral("DotMatrixConfig(header: ") + pair(headerX, headerY) + QStringLiteral(", body: ")
        + pair(bodyX, bodyY) + QStringLiteral(", footer: ") + pair(footerX, footerY) + u')';
}
