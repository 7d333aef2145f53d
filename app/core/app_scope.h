#pragma once
// The application-wide objects: each is created on its first get<T>() and lives as long as the
// scope (the main window). Creation order is kept so the objects are destroyed in reverse.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace core {

class AppScope final
{
public:
    AppScope() = default;
    ~AppScope() { clear(); }
    AppScope(const AppScope &) = delete;
    AppScope &operator=(const AppScope &) = delete;

    // Registers how to build T; the factory may call get<U>() for the objects T is linked to.
    template <typename T> void registerFactory(QString name, std::function<std::unique_ptr<T>(AppScope &)> factory)
    {
        Entry e;
        e.name = std::move(name);
        e.factory = [factory = std::move(factory)](AppScope &scope) -> Holder {
            std::unique_ptr<T> made = factory(scope);
            T *raw = made.release();
            return Holder(raw, [](void *p) { delete static_cast<T *>(p); });
        };
        m_entries[std::type_index(typeid(T))] = std::move(e);
        m_registrationOrder.push_back(std::type_index(typeid(T)));
    }

    template <typename T> T &get()
    {
        const auto key = std::type_index(typeid(T));
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            throw std::logic_error("AppScope: no factory registered for a requested type");
        Entry &e = it->second;
        if (!e.instance) {
            if (e.creating)
                throw std::logic_error("AppScope: creation cycle");
            e.creating = true;
            Holder made = e.factory(*this);
            e.creating = false;
            e.instance = std::move(made);
            m_creationOrder.push_back(key);
        }
        return *static_cast<T *>(e.instance.get());
    }

    template <typename T> bool isCreated() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance;
    }

    template <typename T> bool isRegistered() const { return m_entries.count(std::type_index(typeid(T))) > 0; }

    // Names in the order the objects were registered / created.
    QStringList registeredNames() const { return namesOf(m_registrationOrder); }
    QStringList createdNames() const { return namesOf(m_creationOrder); }

    // Destroys the created objects, newest first.
    void clear()
    {
        for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it)
            m_entries[*it].instance.reset();
        m_creationOrder.clear();
    }

private:
    using Holder = std::unique_ptr<void, void (*)(void *)>;
    struct Entry
    {
        QString name;
        std::function<Holder(AppScope &)> factory;
        Holder instance { nullptr, [](void *) {} };
        bool creating = false;
    };

    QStringList namesOf(const std::vector<std::type_index> &order) const
    {
        QStringList out;
        for (const auto &key : order)
            out.append(m_entries.at(key).name);
        return out;
    }

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_registrationOrder;
    std::vector<std::type_index> m_creationOrder;
};

} // namespace core
