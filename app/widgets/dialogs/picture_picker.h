#pragma once
// The picture picker of the desktop: a file dialog for one picture, answering its name, length
// and bytes, or nothing when the user cancels. Tests give the next answer (or failure) in advance
// and no dialog opens. The size and quality limits are passed on but not applied here: callers
// check the length themselves.
#include "models/shared/picked_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// One picked picture: its file name, where it lies, its length and its bytes.
struct PickedPicture final
{
    QString name;
    QString path;
    qint64 size = 0;
    QByteArray bytes;

    // The form the upload calls take.
    PickedFile toPickedFile() const { return PickedFile { name, path, bytes }; }
    // A picture made in memory (tests, pasted pictures): the length is that of the bytes.
    static PickedPicture fromBytes(QString name, QByteArray bytes);
};

class PicturePicker final
{
public:
    PicturePicker() = delete;

    struct Limits
    {
        int maxWidth = 0;
        int maxHeight = 0;
        int quality = 100;
    };

    // Opens the dialog over `parent` and completes when it closes (nothing for a cancel or when
    // the parent closed meanwhile). Throws AppError when the chosen file cannot be read.
    static QCoro::Task<std::optional<PickedPicture>> pickImage(QWidget *parent, Limits limits);

    // The next pickImage() answers this at once, without a dialog (nothing = a cancel).
    static void setNextAnswer(std::optional<PickedPicture> answer);
    // The next pickImage() fails with this text.
    static void setNextFailure(const QString &message);
    static void clearNextAnswer();
    // The limits of the latest request, for tests.
    static Limits lastLimits();
};
