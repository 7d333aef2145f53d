#pragma once
// Small framed labels that name a record's state ("แบบร่าง", "ยืนยันแล้ว") in a tone of the theme.
#include <QString>

class QLabel;
class QWidget;

namespace tagkit {

// A small framed plain-text label in a tone of the theme ("success", "error", "warning",
// "primary", "neutral"), its text centred.
QLabel *tag(const QString &text, const QString &tone, QWidget *parent);

} // namespace tagkit
