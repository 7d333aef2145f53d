/*
 * Builds a modal dialog that lists settings as label and value pairs in three cards. The host,
 * port, protocol and base URL are read from ApiConfig once, in the constructor, so an open dialog
 * does not follow later changes; the other rows are literal texts written here. buildCard() makes
 * each card, a scroll area holds them, and core::DialogFrame supplies the column and the closing
 * button. Only show() makes the dialog delete itself on closing; one constructed directly stays
 * with its owner.
 */
#include "widgets/dialogs/api_config_dialog.h"

#include "config/api_config.h"
#include "core/ui/dialog_frame.h"
#include "theme/app_theme.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// One width for the label column in each card, so the values start at the same place from card to
// card.
constexpr int kLabelColumnWidth = 100;
}

ApiConfigDialog::ApiConfigDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("API Configuration"));
    setModal(true);
    setMinimumWidth(420);

    // Created without a parent: the scroll area takes ownership in setWidget() below.
    auto *content = new QWidget;
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    cards->addWidget(buildCard(QStringLiteral("Server Information"),
        {
            { QStringLiteral("Host"), ApiConfig::centralHost() },
            { QStringLiteral("Port"), ApiConfig::port() },
            { QStringLiteral("Protocol"), ApiConfig::protocol().toUpper() },
            { QStringLiteral("Base URL"), ApiConfig::centralBaseUrl() },
        }));
    cards->addWidget(buildCard(QStringLiteral("Timeout Settings"),
        {
            { QStringLiteral("Connect"), QStringLiteral("30s") },
            { QStringLiteral("Receive"), QStringLiteral("30s") },
            { QStringLiteral("Send"), QStringLiteral("30s") },
        }));
    cards->addWidget(buildCard(QStringLiteral("Debug Settings"),
        {
            { QStringLiteral("Debug Mode"), QStringLiteral("Enabled") },
            { QStringLiteral("API Logging"), QStringLiteral("Enabled") },
        }));
    // Takes up the spare height, so the cards keep their natural height at the top.
    cards->addStretch();

    auto *scroll = new QScrollArea;
    // Lets the content follow the width of the viewport, which the wrapping value labels need in
    // order to wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    core::DialogFrame frame(this);
    frame.column()->addWidget(scroll, 1);
    QPushButton *close = frame.addAction(QStringLiteral("ปิด"), QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

ApiConfigDialog *ApiConfigDialog::show(QWidget *context)
{
    // A null `context` is allowed and gives a dialog without a parent.
    auto *dialog = new ApiConfigDialog(context ? context->window() : nullptr);
    // Closing destroys the dialog, so the returned pointer must not be used or deleted after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Returns a card without a parent; the layout the caller adds it to takes it over.
QWidget *ApiConfigDialog::buildCard(const QString &heading, const QList<Row> &rows)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("apiConfigCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(
        AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding, AppTheme::kCardPadding);
    layout->setSpacing(AppTheme::kGap);

    auto *title = new QLabel(heading);
    AppTheme::setVariant(title, QStringLiteral("strong"));
    layout->addWidget(title);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(AppTheme::kSmallPx);

    for (const auto &[label, value] : rows) {
        auto *row = new QHBoxLayout;
        auto *name = new QLabel(label + u':');
        name->setFixedWidth(kLabelColumnWidth);
        AppTheme::setVariant(name, QStringLiteral("caption"));
        auto *text = new QLabel(value);
        text->setFont(mono);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        row->addWidget(name);
        row->addWidget(text, 1);
        layout->addLayout(row);
    }
    return card;
}
