/*
 * Gets one picture from the user as a coroutine: pickImage() records the limits, then either
 * consumes a scripted answer or awaits a file dialog and reads the chosen file into memory. The
 * scripted answer and the last limits are process-wide statics, so they carry over between
 * requests until replaced, consumed or cleared.
 */
#include "widgets/dialogs/picture_picker.h"

#include "core/ui/dialog_answer.h"
#include "services/api/api_exceptions.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <memory>
#include <variant>

namespace {

// What the test hook holds for the next request.
struct Scripted
{
    std::variant<std::optional<PickedPicture>, QString> answer; // a picture/none, or a failure text
};

std::optional<Scripted> &scripted()
{
    static std::optional<Scripted> next;
    return next;
}

PicturePicker::Limits &limitsSeen()
{
    static PicturePicker::Limits limits;
    return limits;
}

PickedPicture readPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read the file: ") + file.errorString());
    PickedPicture picture;
    picture.name = QFileInfo(path).fileName();
    picture.path = path;
    picture.bytes = file.readAll();
    // The length comes from the bytes actually read, so size and bytes agree.
    picture.size = picture.bytes.size();
    return picture;
}

} // namespace

PickedPicture PickedPicture::fromBytes(QString name, QByteArray bytes)
{
    PickedPicture picture;
    // Copied before the next line moves the name away; likewise the size is taken before the bytes
    // are moved. With no file behind it, the picture uses its name as its path.
    picture.path = name;
    picture.name = std::move(name);
    picture.size = bytes.size();
    picture.bytes = std::move(bytes);
    return picture;
}

QCoro::Task<std::optional<PickedPicture>> PicturePicker::pickImage(QWidget *parent, Limits limits)
{
    limitsSeen() = limits;
    // The exchange empties the slot before the answer is acted on, so a scripted failure that
    // throws is used up as well and the following request opens a dialog.
    if (std::optional<Scripted> next = std::exchange(scripted(), std::nullopt)) {
        if (const auto *failure = std::get_if<QString>(&next->answer))
            throw AppError(*failure);
        co_return std::get<std::optional<PickedPicture>>(next->answer);
    }

    QPointer<QFileDialog> dialog = new QFileDialog(parent, QStringLiteral("เลือกรูปภาพ"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    // Its choice is read before it is deleted; its parent still takes it along when it closes first.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QFileDialog *files = dialog.data();
    const std::function<std::optional<QString>()> read = [files]() -> std::optional<QString> {
        const QStringList chosen = files->selectedFiles();
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.constFirst();
    };
    // askDialog() calls read for the choice; an empty selection gives nothing, the same result as
    // a cancel.
    const std::optional<QString> chosen = co_await core::askDialog<QString>(dialog.data(), read);
    if (!chosen)
        co_return std::nullopt;
    co_return readPicture(*chosen);
}

void PicturePicker::setNextAnswer(std::optional<PickedPicture> answer)
{
    scripted() = Scripted { std::move(answer) };
}

void PicturePicker::setNextFailure(const QString &message)
{
    scripted() = Scripted { message };
}

void PicturePicker::clearNextAnswer()
{
    scripted().reset();
}

PicturePicker::Limits PicturePicker::lastLimits()
{
    return limitsSeen();
}
