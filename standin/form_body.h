#pragma once
// The body of a create or update that came as multipart/form-data, turned into the JSON object the
// generic layer validates: each text field read by its column's type, and the picture under
// "image" kept in memory with its address written into "image_url".
#include "resource_def.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace standin {

class RequestContext;

class FormBody final
{
public:
    FormBody() = delete;

    // The JSON body of a JSON request; for a form, its fields. None when neither reads.
    static std::optional<QJsonObject> read(const ResourceDef &def, const RequestContext &context);
    // The file name the last form picture arrived under, exactly as sent (tests check it).
    static QString lastImageFileName();
    // The address a picture is kept under: one safe name component below "/uploads/products/".
    static QString imageAddress(const QString &fileName);
};

} // namespace standin
