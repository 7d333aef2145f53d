#pragma once
// The checkpoints of the device database's write-ahead log, taken off the committing thread: each
// connection of LocalDatabase reports its commits here instead of copying the log into the file
// itself, which takes two syncs of the disk and would hold whoever wrote last (a scan's write, the
// UI thread) for as long as the disk takes. A thread of its own copies the log once it holds
// kCheckpointPages pages; a log that grew to kCapPages all the same (writes that never pause, a
// reader on an old snapshot) is brought back by the committing connection itself, waiting if it
// must, so the log's file stays bounded.
#include <functional>

struct sqlite3;

namespace walcheckpoints {

// About 16 MB of 4 KB pages: a sale rewrites the encrypted stock copy (a megabyte for a large
// location), so one checkpoint copies each rewritten page once for a dozen sales.
constexpr int kCheckpointPages = 4096;
constexpr int kCapPages = 4 * kCheckpointPages;

// Sends the connection's commits here. False when the connection is not one of SQLite's (the
// caller then keeps SQLite's own checkpoints on commit).
bool watch(sqlite3 *connection);

// Tests: blocks until no checkpoint is asked or running (before the data folder goes).
void waitUntilIdle();
// Tests: called on the checkpoints' thread before each checkpoint it takes.
void setBeforeCheckpointHook(std::function<void()> hook);

} // namespace walcheckpoints
