#pragma once
// The field messages a form keeps from the server's last refusal ("VALIDATION_ERROR"), by the
// server's field name. A form stores them when a save is refused, its field checks show the first
// message of a field before their own rules, and editing a field forgets that field's messages.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class ServerFieldErrors final
{
public:
    void set(QMap<QString, QStringList> errors) { m_errors = std::move(errors); }
    void clear() { m_errors.clear(); }
    // Forgets one field's messages; true when there were any.
    bool remove(const QString &field) { return m_errors.remove(field) > 0; }

    // The first stored message of the field; none when it has none (or only an empty list).
    std::optional<QString> first(const QString &field) const
    {
        const auto it = m_errors.constFind(field);
        if (it == m_errors.constEnd() || it->isEmpty())
            return std::nullopt;
        return it->first();
    }
    bool isEmpty() const { return m_errors.isEmpty(); }
    const QMap<QString, QStringList> &all() const { return m_errors; }

private:
    QMap<QString, QStringList> m_errors;
};
