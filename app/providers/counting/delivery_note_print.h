#pragma once
// The A4 delivery note of a goods document as the document detail prints it: the shop's part read
// from the shop settings (only a failure to read the shop's name fails it), then the document
// drawn on the shop's A4 layout.
#include "models/counting/document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace deliverynote {

QCoro::Task<QByteArray> pdf(Document document, QString assetRoot);

// "delivery_note_" + the document's number (its id when it has none), made safe, + ".pdf".
QString fileName(const Document &document);

} // namespace deliverynote
