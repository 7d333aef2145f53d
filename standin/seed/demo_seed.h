#pragma once
// The demo shop the stand-in starts with: users of each role with known passwords, a terminal,
// categories, products with valid EAN-13 barcodes, price lists and payment methods; optionally
// many generated products for volume trials.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace standin {

// One seeded account with its clear-text demo password.
struct DemoUser
{
    QString username;
    QString password;
    QString role;
};

class DemoSeed final
{
public:
    DemoSeed() = delete;

    // The accounts seeded into every fresh database (demo credentials, printed by the program).
    static const QList<DemoUser> &users();
    // Barcode prefixes: demo products are "885" + 0xxxxxxxx, generated ones "885" + 1xxxxxxxx.
    static constexpr qint64 kGeneratedBase = 100'000'000;

    // True when the database already holds a shop (any user).
    static bool isSeeded(QSqlDatabase &db);
    // Fills an empty database in one transaction; extraProducts generated products are added with
    // unique barcodes and a price in every price list.
    static bool seed(QSqlDatabase &db, const QString &shopName, int extraProducts, QString *error);
    // Adds generated products numbered from the next free number (inside its own transaction).
    static bool addGeneratedProducts(QSqlDatabase &db, int count, QString *error);
    // A product sold by the kilogram under the five-digit code its scale labels carry (kWeighedCode),
    // priced in every price list. The code is no EAN-13, so only the program's demo has it.
    static bool seedWeighedProduct(QSqlDatabase &db, const QString &now, QString *error);
    static constexpr const char *kWeighedCode = "56789";
};

} // namespace standin
