#pragma once
// The table of the application-wide objects placed above every screen, in their nesting order,
// and how each one that this build has is made. Objects of subsystems not built yet stay in the
// table with no factory, so missing() shows what is still to come.
#include <QList>
#include <QString>
#include <QStringList>

class CacheContext;
namespace core {
class AppScope;
}

class AppObjects final
{
public:
    AppObjects() = delete;

    enum class Kind { Holder, LinkedHolder, Service };
    struct Entry
    {
        QString name;
        Kind kind;
        bool built; // a factory is registered for it
    };

    // All 51 entries in nesting order.
    static QList<Entry> table();
    // The names of the entries this build cannot make yet, in table order.
    static QStringList missing();

    // Registers the factory of every built entry (in table order) and the cache wipes' look-ups
    // of the created holders. `cache` must outlive the scope's objects.
    static void registerAll(core::AppScope &scope, CacheContext &cache);
};
