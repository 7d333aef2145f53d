#include "widgets/dialogs/local_mode_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LocalModeDialog::LocalModeDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("localModeDialog"));
    setWindowTitle(QStringLiteral("Local Mode"));
    setModal(true);

    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("localModeCloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Local Mode")));
    layout->addLayout(buttons);
}
