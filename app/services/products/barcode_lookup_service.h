#pragma once
// The client of the outside barcode database, apart from the shop server: it looks up the name
// and price of a code the catalogue does not know, and registers codes the shop created. No
// token is sent; the service keeps nothing between calls.
#include <QCoroTask>
#include <QString>
#include <exception>

// What the look-up hands back.
struct BarcodeLookupResult final
{
    bool found = false;
    QString productName;
    QString barcode;
    QString price = QStringLiteral("0"); // as the database wrote it
};

// A failed search: a time-out or no connection (`connectionProblem`), or an unexpected answer.
class BarcodeLookupError final : public std::exception
{
public:
    BarcodeLookupError(QString description, bool connectionProblem);
    const QString &description() const { return m_description; }
    bool isConnectionProblem() const { return m_connection; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    bool m_connection;
    QByteArray m_what;
};

class BarcodeLookupService final
{
public:
    BarcodeLookupService() = delete;

    // GET "/barcode/search/{code}" (the code percent-encoded as one segment), at most 30 s.
    // A 404, or a 200 without a name, is "not found"; any other status, a time-out or a network
    // failure throws BarcodeLookupError.
    static QCoro::Task<BarcodeLookupResult> searchBarcode(QString code);
    // POST "/barcode/add"; true only for a 200 whose "success" is true. Never throws.
    static QCoro::Task<bool> addBarcode(QString barcode, QString price, QString productName);
};
