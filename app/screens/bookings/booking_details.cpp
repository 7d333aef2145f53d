/*
 * Gives a booking status its colour, assembles the details dialog and reports a failed load. The
 * dialog is filled from top to bottom: title, a grid of labels and values, services and notes only
 * when there are some, and the close button. show() returns as soon as the dialog is open and does
 * not wait for it to close. showFailure() is a coroutine that may still be waiting when its page
 * is gone.
 */
#include "screens/bookings/booking_details.h"

#include "core/ui/snack_bar_host.h"
#include "models/bookings/booking_texts.h"
#include "theme/app_theme.h"
#include "widgets/detail_kit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace bookingdetails {

QRgb statusColor(const QString &status)
{
    if (status == u"confirmed")
        return AppTheme::kAccentGreen;
    if (status == u"completed")
        return AppTheme::kPrimary;
    if (status == u"cancelled")
        return AppTheme::kAccentRed;
    if (status == u"no_show")
        return AppTheme::kTextHint;
    // The comparisons above are exact, so "pending" matches none of them and ends here, as does a
    // status this function does not know.
    return AppTheme::kAccentOrange;
}

void show(QWidget *parent, const Booking &booking, const QString &timeText)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("bookingDetailsDialog"));
    // No pointer to the dialog is kept after show() returns, so it has to delete itself; otherwise
    // each one opened would stay until `parent` is destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("การจอง #") + booking.bookingNumber);
    // Wide enough that a booking's time reads on one line.
    dialog->setMinimumWidth(360);
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(detailkit::plain(QStringLiteral("การจอง #") + booking.bookingNumber, QString(), dialog));
    auto *rows = new QGridLayout;
    rows->setVerticalSpacing(8);
    const auto addRow = [&](const QString &label, const QString &value) {
        QLabel *name = detailkit::plain(label + u':', QStringLiteral("muted"), dialog);
        name->setFixedWidth(80);
        // Read once, before the label is added, because adding it raises the count and the value
        // would land one row lower. An empty QGridLayout already counts one row, so the first pair
        // goes into row 1 and the next into row 2.
        const int row = rows->rowCount();
        rows->addWidget(name, row, 0);
        rows->addWidget(detailkit::plain(value, QString(), dialog), row, 1);
    };
    addRow(QStringLiteral("ทรัพยากร"), booking.resource ? booking.resource->name : QStringLiteral("-"));
    addRow(QStringLiteral("ลูกค้า"), bookingtext::customer(booking, QStringLiteral("-")));
    // Tested from the outside in, so neither optional is read while empty. Without a number the
    // row is left out, unlike the resource row, which shows "-".
    if (booking.customer && booking.customer->phone && !booking.customer->phone->isEmpty())
        addRow(QStringLiteral("โทร"), *booking.customer->phone);
    addRow(QStringLiteral("เวลา"), timeText);
    addRow(QStringLiteral("ระยะเวลา"), QString::number(booking.durationMinutes) + QStringLiteral(" นาที"));
    addRow(QStringLiteral("สถานะ"), bookingtext::status(booking.status));
    column->addLayout(rows);
    if (!booking.services.isEmpty()) {
        QLabel *heading = detailkit::plain(QStringLiteral("บริการ:"), QStringLiteral("strong"), dialog);
        column->addWidget(heading);
        for (const BookingServiceItem &service : booking.services) {
            QLabel *line = detailkit::plain(QStringLiteral("• ") + service.serviceName, QString(), dialog);
            line->setContentsMargins(16, 0, 0, 0);
            column->addWidget(line);
        }
    }
    if (booking.notes && !booking.notes->isEmpty()) {
        QLabel *heading = detailkit::plain(QStringLiteral("หมายเหตุ:"), QStringLiteral("strong"), dialog);
        column->addWidget(heading);
        QLabel *notes = detailkit::plain(*booking.notes, QString(), dialog);
        notes->setContentsMargins(16, 0, 0, 0);
        column->addWidget(notes);
    }
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *close = buttons->addButton(QStringLiteral("ปิด"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("bookingDetailsClose"));
    // The close button has the reject role, so its press arrives as the box's rejected signal; the
    // box does not close the dialog by itself.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Opens window-modal and returns at once, unlike exec(), which would run a nested event loop.
    dialog->open();
}

QCoro::Task<void> showFailure(QWidget *page, QCoro::Task<std::optional<QString>> load)
{
    const QPointer<QWidget> alive(page);
    // `load` was taken by value, so the task lives in this coroutine's frame until the wait ends.
    // An empty result means there is nothing to tell.
    const std::optional<QString> failure = co_await std::move(load);
    if (alive && failure)
        core::showSnack(alive, *failure, core::SnackKind::Error);
}

} // namespace bookingdetails
