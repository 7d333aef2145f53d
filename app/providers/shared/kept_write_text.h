#pragma once
// The words every screen uses for its keyed writes kept on the device: what a failed write tells
// (a kept write awaiting the server's answer is never reported as failed) and the lines that show
// the writes still kept. Stateless.
#include "services/storage/pending_write_store.h"

#include <QList>
#include <QString>
#include <exception>

namespace keptwrite {

// A failure that left the write open: `awaiting` ("รอผลจากเซิร์ฟเวอร์: …"). A refusal: "เกิดข้อผิดพลาด: "
// and its reason, except the refusal of a new write while a kept one waits, which is its own text.
QString failureText(const std::exception_ptr &failure, const QString &awaiting);
// Whether the failure left the write open (kept for a re-send).
bool leftOpen(const std::exception_ptr &failure);
// Whether a screen's message tells a kept write awaiting its answer (shown as a warning, not a failure).
bool isAwaiting(const QString &message);
// One line per kept write: its awaiting text; empty without any.
QString awaitingLines(const QList<PendingWrite> &writes);

// The notice after a login of a run that starts with kept writes: "มี N รายการที่รอผลจากเซิร์ฟเวอร์"
// and one line per write (what it was and its amount); empty when none is kept.
QString startupNotice();

} // namespace keptwrite
