#pragma once
// What the customer display shows while idle (a picture or a video, its address and how long the
// counter waits before showing it), kept as the JSON text of the shop setting
// "customer_screen_config".
#include <QJsonObject>
#include <QString>
#include <optional>

class CustomerScreenConfig final
{
public:
    static constexpr int kDefaultTime = 30;

    CustomerScreenConfig() = default;
    CustomerScreenConfig(int time, QString type, QString url);

    // "time" as whole seconds from a number or a numeric text (30 when missing or not whole),
    // "type" ("picture" when missing or null) and "url" (empty when missing or null). A "type"
    // or "url" that is not a text throws core::JsonError.
    static CustomerScreenConfig fromJson(const QJsonObject &json);
    // Never fails: a text that is not such an object gives 30, "picture" and an empty url.
    static CustomerScreenConfig fromJsonString(const QString &text);
    // {"time": "<seconds>", "type", "url"}: the time travels as a JSON string.
    QJsonObject toJson() const;
    QString toJsonString() const;

    CustomerScreenConfig copyWith(std::optional<int> time = std::nullopt, std::optional<QString> type = std::nullopt,
        std::optional<QString> url = std::nullopt) const;

    int time() const { return m_time; }
    const QString &type() const { return m_type; }
    const QString &url() const { return m_url; }

    friend bool operator==(const CustomerScreenConfig &, const CustomerScreenConfig &) = default;

private:
    int m_time = kDefaultTime;
    QString m_type = QStringLiteral("picture");
    QString m_url;
};
