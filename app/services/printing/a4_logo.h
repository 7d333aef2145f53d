#pragma once
// Fetches the logo an A4 document prints: at a web address (HTTP GET; only a 200 answer with a
// picture counts) or in a local file, at most 8 MB. Stateless.
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <optional>

class A4Logo final
{
public:
    A4Logo() = delete;

    // The logo at `location`; a null picture when there is none or on any failure, each outcome
    // written to the console by `className`.
    static QCoro::Task<QImage> load(std::optional<QString> location, QString className);
};
