#pragma once
// A database backup as the server handed it over: the archive's bytes and the file name to save
// it under (already reduced to one safe file-name component).
#include <QByteArray>
#include <QString>

struct BackupDownloadResult final
{
    QByteArray bytes;
    QString fileName;

    friend bool operator==(const BackupDownloadResult &, const BackupDownloadResult &) = default;
};
