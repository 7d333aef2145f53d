#pragma once
// The REST client of a workbook import resource of the shop server ("/product-import",
// "/customer-import"): the upload of a filled workbook (the server imports its rows and answers
// its tally) and the download of the empty template. Each import names its resource and the
// operation names its failures are reported under.
#include "services/api/base_api_service.h"

#include <QJsonObject>
#include <QString>
#include <functional>

class WorkbookImportService : public BaseApiService
{
public:
    struct Names
    {
        QString className;
        QString resource; // "/product-import"
        QString uploadOperation;
        QString downloadOperation;
    };

    // POST <resource>/upload with the workbook as the part "file", sent under its base name;
    // answers the "data" object. `progress` hears sent / total while the body goes out. Fails
    // "ไม่พบไฟล์ที่ระบุ" for a missing file and for an extension other than xlsx / xls.
    QCoro::Task<QJsonObject> uploadExcel(QString filePath, std::function<void(double)> progress = {}) const;
    // GET <resource>/download-template as raw bytes, with the answer's headers.
    QCoro::Task<ApiResponse> downloadTemplate() const;

protected:
    explicit WorkbookImportService(Names names);

private:
    Names m_names;
};
