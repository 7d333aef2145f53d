#pragma once
// The REST client of "/customer-packages": a customer's packages, one package with its rights,
// creating a package after a sale of a package product, using rights against a sale, and the
// package and usage-log reports. An answer whose "success" is not true is a failure.
#include "models/customers/customer_package.h"
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <optional>

class CustomerPackageService final : public BaseApiService
{
public:
    CustomerPackageService();

    QCoro::Task<QList<CustomerPackage>> getCustomerPackages(qint64 customerId) const;
    QCoro::Task<CustomerPackage> getCustomerPackageDetail(qint64 packageId) const;
    // Both carry `idempotencyKey` as the "Idempotency-Key" when it is not empty.
    QCoro::Task<CustomerPackage> createCustomerPackage(
        qint64 customerId, qint64 promotionId, QString idempotencyKey = {}) const;
    // The answer's "data" object as it comes.
    QCoro::Task<QJsonObject> usePackage(
        qint64 packageId, PackageUsageRequest request, QString idempotencyKey = {}) const;
    QCoro::Task<QJsonObject> getCustomerPackagesReport(
        int page, std::optional<qint64> customerId, std::optional<bool> useableStatus, int comingExpireDays) const;
    QCoro::Task<QJsonObject> getUsageLogsReport(int page, std::optional<qint64> customerId,
        std::optional<QString> startDate, std::optional<QString> endDate) const;
    QCoro::Task<CustomerPackageUsageLogDetail> getUsageLogDetail(qint64 usageLogId) const;

private:
    // Sends, and answers the body once its "success" is true; otherwise fails with its "error"
    // or `refusedText`. Failures pass through handleError with `op`.
    QCoro::Task<QJsonObject> call(QString method, QString path, ApiQuery query, QJsonValue body, QString op,
        QString opLine, QString detail, QString refusedText, QString idempotencyKey = {}) const;
};
