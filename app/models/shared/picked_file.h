#pragma once
// A picture the user picked for an upload: its file name, where it lies, and its bytes when the
// picker already read them (otherwise they are read from the path at upload time).
#include <QByteArray>
#include <QString>
#include <optional>

struct PickedFile final
{
    QString name;
    QString path;
    std::optional<QByteArray> bytes;
};
