#pragma once
// Fetches a picture the server names by its full address (the shop logo, the customer display's
// idle picture) for a view that shows it: the bytes, or none for any failure, so the view shows
// its fallback. The request ends after 15 s without an answer, and at once when `ticket` goes.
#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class PictureFetch final
{
public:
    PictureFetch() = delete;

    static QCoro::Task<std::optional<QByteArray>> fetch(QString url, QPointer<QObject> ticket);
};
