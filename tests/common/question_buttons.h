#pragma once
// How a test reaches the cancelling button of a question dialog: by its name, as the anchors do
// ("cancelButton" unless the page gave the question its own). The confirming button is the
// dialog's own confirmButton(), which pages also use.
#include "named_widget.h"

#include <QPushButton>
#include <QString>

namespace testseam {

inline QPushButton *cancelOf(const QObject *question, const QString &name = QStringLiteral("cancelButton"))
{
    return named<QPushButton>(question, name);
}

} // namespace testseam
