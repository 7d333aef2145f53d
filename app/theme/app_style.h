#pragma once
// The program's widget style: Fusion with the few things a style sheet cannot say. Every label
// shows plain text unless its code asks for another format, so a name or message that looks
// like markup is shown as typed; drop-down lists draw their rows through the style sheet (touch
// height); a drop-down or number box takes the mouse wheel only while it has the focus, so the
// wheel scrolls the page under the pointer instead of changing a setting. Installed by
// AppTheme::apply; owned by the application.
#include <QProxyStyle>

class AppStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppStyle)

public:
    // `barcodeTextSpacing`: the extra pixels between a shown barcode's digits.
    AppStyle(QStyle *base, int barcodeTextSpacing);

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_barcodeTextSpacing;
};
