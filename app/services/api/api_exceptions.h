#pragma once
// The user-facing failures that services throw and screens show. Every one of them is an
// AppError whose message() is the text a screen shows as it is (what() is that text in UTF-8).
// describeFailure and its kin (the text a person reads for any failure) come with these types.
#include "core/app_error.h"
#include "services/api/failure_text.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <exception>

// The server refused a request field by field ("VALIDATION_ERROR").
class ValidationException final : public AppError
{
public:
    ValidationException(QString errorMessage, QMap<QString, QStringList> fieldErrors);

    // Builds it from a 400 answer body: "error" (default "Validation failed") and "errors",
    // whose values are a list of texts or one text; values of any other kind are left out.
    static ValidationException fromApiResponse(const QJsonObject &body);

    QString errorMessage() const { return m_errorMessage; }
    const QMap<QString, QStringList> &fieldErrors() const { return m_fieldErrors; }

private:
    QString m_errorMessage;
    QMap<QString, QStringList> m_fieldErrors;
};

// A delete the server refused because other records still refer to the record.
class SmartDeleteException final : public AppError
{
public:
    SmartDeleteException(QString message, QStringList relatedRecords);

    // The server's message alone, without the related records; message() is the full text.
    QString plainMessage() const { return m_plainMessage; }
    const QStringList &relatedRecords() const { return m_relatedRecords; }

private:
    QString m_plainMessage;
    QStringList m_relatedRecords;
};

// The shop directory does not know the shop name that was entered.
class ShopNotFoundException final : public AppError
{
public:
    explicit ShopNotFoundException(QString message);
};

// The shop server holds no setting of the name asked for (neither resource nor list has it).
class SettingNotFoundException final : public AppError
{
public:
    SettingNotFoundException();
};

// The shop directory refused the shop name itself. Its text is always the same.
class InvalidShopNameException final : public AppError
{
public:
    explicit InvalidShopNameException(QString message = defaultText());

    static QString defaultText();
    QString carriedMessage() const { return m_carriedMessage; }

private:
    QString m_carriedMessage;
};
