#pragma once
// A minimal ZIP archive for the stand-in's database backups: members stored uncompressed (method
// 0) with their CRC-32, which every unzip tool reads, and a reader of such archives. Deflated
// members are listed but refused when read.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace standin {

class ZipArchive final
{
public:
    struct Member
    {
        QString name;
        QByteArray data;
    };

    // The archive holding the members in order (names in UTF-8).
    static QByteArray write(const QList<Member> &members);
    // The members of an archive whose members are all stored; none (with a reason) for anything
    // else: not a ZIP, truncated, a compressed member or a CRC mismatch.
    static std::optional<QList<Member>> read(const QByteArray &archive, QString *error = nullptr);

    static quint32 crc32(const QByteArray &data);
};

} // namespace standin
