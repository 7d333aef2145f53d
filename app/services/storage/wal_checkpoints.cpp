#include "services/storage/wal_checkpoints.h"

#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <utility>

namespace walcheckpoints {

namespace {

// The one thread that takes the checkpoints asked, one at a time, on a connection of its own made
// for each (SQLite's, not Qt's: the thread may still run while the program's statics go).
class Checkpointer final
{
public:
    ~Checkpointer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Asks a checkpoint of the database at `path`; one asked while another waits replaces it.
    void ask(std::string path)
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        m_asked = std::move(path);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_wake.notify_one();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_asked.empty() && !m_running; });
    }

    void setHook(std::function<void()> hook)
    {
        std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_asked.empty(); });
            if (m_stop)
                return;
            const std::string path = std::exchange(m_asked, std::string());
            const std::function<void()> hook = m_hook;
            m_running = true;
            lock.unlock();
            if (hook)
                hook();
            checkpoint(path);
            lock.lock();
            m_running = false;
            m_idle.notify_all();
        }
    }

    static void checkpoint(const std::string &path)
    {
        // A passive checkpoint waits for no one: the writers go on while the log is copied, and
        // what a reader still needs is left for the next one. A file gone since (a test's folder)
        // is not made again. The connection finds the file's log when it first reads.
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        sqlite3_close(db);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::thread m_thread;
    std::string m_asked; // the file of the checkpoint asked and not started; empty when none
    std::function<void()> m_hook;
    bool m_running = false;
    bool m_stop = false;
};

Checkpointer &checkpointer()
{
    static Checkpointer instance;
    return instance;
}

// Called by SQLite on the committing thread after each commit, the write lock released, with the
// pages the log holds.
int committed(void *, sqlite3 *db, const char *name, int pages)
{
    if (pages >= kCapPages) {
        // Passive too: when the thread is copying the log now, the next commit tries again.
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= kCheckpointPages) {
        const char *file = sqlite3_db_filename(db, name);
        if (file && *file)
            checkpointer().ask(file);
    }
    return SQLITE_OK;
}

} // namespace

bool watch(sqlite3 *connection)
{
    if (!connection)
        return false;
    // Replaces SQLite's own checkpoint on commit, which is a hook of the same kind.
    sqlite3_wal_hook(connection, &committed, nullptr);
    return true;
}

void waitUntilIdle()
{
    checkpointer().waitUntilIdle();
}

void setBeforeCheckpointHook(std::function<void()> hook)
{
    checkpointer().setHook(std::move(hook));
}

} // namespace walcheckpoints
