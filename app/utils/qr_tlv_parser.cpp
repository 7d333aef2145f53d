#include "utils/qr_tlv_parser.h"

#include "core/console_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace {
const core::Logger kLog { QStringLiteral("QRTLVParser") };

// The two-character length: digits give the number, "-" and a digit a negative one (a range
// error for the caller), anything else none.
std::optional<int> lengthOf(QStringView text)
{
    if (text[0].isDigit() && text[1].isDigit())
        return text[0].digitValue() * 10 + text[1].digitValue();
    if (text[0] == u'-' && text[1].isDigit())
        return -text[1].digitValue();
    return std::nullopt;
}
} // namespace

QRTLVParser::FieldMap QRTLVParser::parseTLV(const QString &text)
{
    FieldMap map;
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text.size() - pos < 4)
            break;
        const QString tag = text.mid(pos, 2);
        const std::optional<int> length = lengthOf(QStringView(text).mid(pos + 2, 2));
        if (!length)
            break;
        if (*length < 0)
            throw std::out_of_range("negative field length " + std::to_string(*length));
        if (pos + 4 + *length > text.size())
            break;
        const QString value = text.mid(pos + 4, *length);
        auto existing = std::find_if(map.begin(), map.end(), [&](const auto &entry) { return entry.first == tag; });
        if (existing != map.end())
            existing->second = value;
        else
            map.append({ tag, value });
        pos += 4 + *length;
    }
    return map;
}

std::optional<QString> QRTLVParser::field(const FieldMap &map, const QString &tag)
{
    for (const auto &entry : map)
        if (entry.first == tag)
            return entry.second;
    return std::nullopt;
}

MaeMaNeeExtraction QRTLVParser::extractMaeMaNeeData(const QString &payload)
{
    MaeMaNeeExtraction result;
    try {
        const FieldMap fields = parseTLV(payload);
        if (const auto billPayment = field(fields, QStringLiteral("30"))) {
            const FieldMap sub = parseTLV(*billPayment);
            result.billerId = field(sub, QStringLiteral("01"));
            result.shopId = field(sub, QStringLiteral("02"));
        }
        if (const auto additional = field(fields, QStringLiteral("62"))) {
            const FieldMap sub = parseTLV(*additional);
            result.referenceId = field(sub, QStringLiteral("07"));
            if (!result.referenceId)
                result.referenceId = field(sub, QStringLiteral("01"));
        }
        result.amount = field(fields, QStringLiteral("54"));
    } catch (const std::exception &e) {
        kLog.given(QStringLiteral("Error parsing QR payload: ") + QString::fromUtf8(e.what()));
    }
    return result;
}

bool QRTLVParser::isValidMaeMaNeeConfig(const MaeMaNeeExtraction &result)
{
    return result.billerId && result.shopId && result.referenceId;
}

QString QRTLVParser::toJSON(const MaeMaNeeExtraction &result)
{
    QList<QPair<QString, QString>> members;
    if (result.billerId)
        members.append({ QStringLiteral("BILLER_ID"), *result.billerId });
    if (result.shopId)
        members.append({ QStringLiteral("SHOP_ID"), *result.shopId });
    if (result.referenceId)
        members.append({ QStringLiteral("REFERENCE_ID"), *result.referenceId });
    return _mapToJSON(members);
}

QString QRTLVParser::_mapToJSON(const QList<QPair<QString, QString>> &members)
{
    // Written by hand so the members keep their order (a QJsonObject sorts its keys).
    auto quoted = [](const QString &text) {
        const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    };
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += u',';
        out += quoted(members[i].first) + u':' + quoted(members[i].second);
    }
    return out + u'}';
}
