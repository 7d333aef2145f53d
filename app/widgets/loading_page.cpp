/*
 * Builds the waiting page: a range of 0 to 0 makes the bar run endlessly, and equal stretches
 * above and below keep it centred.
 */
#include "widgets/loading_page.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

QWidget *buildLoadingPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    auto *progress = new QProgressBar(page);
    progress->setObjectName(QStringLiteral("loadingIndicator"));
    progress->setRange(0, 0);
    progress->setMaximumWidth(200);
    layout->addStretch(1);
    layout->addWidget(progress, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}
