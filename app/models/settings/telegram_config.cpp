/*
 * Turns the stored JSON text into a token and chat pair and back. Text passes through
 * configjson::parseObject and then fromJson, while toJsonString wraps toJson, and both directions
 * share the key constants below. toString shows the masked token, but toJson, equality and hashing
 * work on the full one.
 */
#include "models/settings/telegram_config.h"

#include "core/json_reader.h"
#include "models/shared/config_json.h"

#include <QHashFunctions>
#include <QJsonDocument>

namespace {

const QString kToken = QStringLiteral("token");
const QString kChatId = QStringLiteral("chat_id");
constexpr qsizetype kShownStart = 10;

} // namespace

TelegramConfig::TelegramConfig(QString token, QString chatId)
    : m_token(std::move(token))
    , m_chatId(std::move(chatId))
{
}

TelegramConfig TelegramConfig::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("telegram_config"));
    return TelegramConfig(reader.optString(kToken), reader.optString(kChatId));
}

TelegramConfig TelegramConfig::fromJsonString(const QString &text)
{
    try {
        return fromJson(configjson::parseObject(text));
    } catch (const core::JsonError &) {
        // Covers both failures: text that parseObject refuses and a field of the wrong kind. In
        // the second case a good chat_id is dropped along with the bad token.
        return TelegramConfig();
    }
}

QJsonObject TelegramConfig::toJson() const
{
    return QJsonObject { { kToken, m_token }, { kChatId, m_chatId } };
}

QString TelegramConfig::toJsonString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

TelegramConfig TelegramConfig::copyWith(std::optional<QString> token, std::optional<QString> chatId) const
{
    return TelegramConfig(std::move(token).value_or(m_token), std::move(chatId).value_or(m_chatId));
}

bool TelegramConfig::isValid() const
{
    return !m_token.isEmpty() && m_token.contains(u':') && !m_chatId.isEmpty();
}

QString TelegramConfig::maskedToken() const
{
    if (m_token.isEmpty())
        return {};
    // At exactly 10 characters the cut below would show the whole token without a star, hence a
    // fixed mask, which also hides the length.
    if (m_token.size() <= kShownStart)
        return QStringLiteral("***");
    // A 14-character token gives its first 10 characters and 4 stars.
    return m_token.left(kShownStart) + QString(m_token.size() - kShownStart, u'*');
}

QString TelegramConfig::toString() const
{
    return QStringLiteral("TelegramConfig(token: ") + maskedToken() + QStringLiteral(", chatId: ") + m_chatId + u')';
}

size_t qHash(const TelegramConfig &config, size_t seed) noexcept
{
    return qHashMulti(seed, config.token(), config.chatId());
}
