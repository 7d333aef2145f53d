#pragma once
// One test's world for the local stores: a private data folder, a fixed clock and the console
// lines captured. Dropping it closes the database and forgets the sealing key before the folder
// goes, as a restart of the program would.
#include "core/clock.h"
#include "core/console_log.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/secure_store.h"
#include "temp_data_folder.h"

#include <QDateTime>
#include <QStringList>

namespace storetest {

inline QStringList &lines()
{
    static QStringList captured;
    return captured;
}

inline void captureLine(const QString &line)
{
    lines().append(line);
}

inline QStringList linesStartingWith(const QString &prefix)
{
    QStringList found;
    for (const QString &line : std::as_const(lines())) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

inline QDateTime startTime()
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 0));
}

class StoreFixture final
{
public:
    StoreFixture()
        : clock(startTime())
    {
        lines().clear();
        core::ConsoleLog::setSink(&captureLine);
    }
    ~StoreFixture()
    {
        PreferenceStore::setFailureHook(nullptr);
        SecureStore::setFailureHook(nullptr);
        core::ConsoleLog::setSink(nullptr);
        LocalDatabase::resetForTests();
        SecureStore::resetForTests();
    }
    StoreFixture(const StoreFixture &) = delete;
    StoreFixture &operator=(const StoreFixture &) = delete;

    testsupport::TempDataFolder folder;
    core::TestClock clock;
};

} // namespace storetest
