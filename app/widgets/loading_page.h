#pragma once
// The page a settings screen shows while it loads: an endless progress bar ("loadingIndicator")
// in the middle of an empty page.
class QWidget;

QWidget *buildLoadingPage(QWidget *parent);
