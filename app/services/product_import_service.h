#pragma once
// The REST client of the shop server's "/product-import": the upload of a filled workbook (the
// server imports its rows and answers its tally) and the download of the empty template.
#include "services/base_api_service.h"

#include <QJsonObject>
#include <QString>
#include <functional>

class ProductImportService final : public BaseApiService
{
public:
    ProductImportService();

    // POST "/product-import/upload" with the workbook as the part "file", sent under its base
    // name; answers the "data" object. `progress` hears sent / total while the body goes out.
    // Fails "ไม่พบไฟล์ที่ระบุ" for a missing file and for an extension other than xlsx / xls.
    QCoro::Task<QJsonObject> uploadExcel(QString filePath, std::function<void(double)> progress = {}) const;
    // GET "/product-import/download-template" as raw bytes, with the answer's headers.
    QCoro::Task<ApiResponse> downloadTemplate() const;
};
