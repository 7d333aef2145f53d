#pragma once
// The key-value preference store: one row per key in the device database, each value kept with
// its JSON type (text, number, bool, list, object). Writing a key touches only that key.
// Every operation throws StoreError when the store fails.
#include <QJsonValue>
#include <QStringList>
#include <functional>
#include <optional>

class PreferenceStore final
{
public:
    enum class Operation { Read, Write, Remove, RemoveAll };

    static std::optional<QJsonValue> value(const QString &key); // none when absent
    static bool contains(const QString &key);
    static void setValue(const QString &key, const QJsonValue &value);
    // Stores an object already written as compact JSON text (the caller's text must be one JSON
    // object), for a large value its owner writes from pieces it keeps.
    static void setObjectText(const QString &key, const QString &objectText);
    static void remove(const QString &key);
    static void removeAll();
    static QStringList keys();

    // Typed conveniences (none when absent or of another kind).
    static std::optional<QString> string(const QString &key);
    static std::optional<qint64> integer(const QString &key);
    static std::optional<bool> boolean(const QString &key);

    // Tests: called before each operation; throwing from it makes that operation fail.
    using FailureHook = std::function<void(Operation, const QString &key)>;
    static void setFailureHook(FailureHook hook);
};
