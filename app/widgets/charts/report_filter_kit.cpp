/*
 * Builds the filter controls of a report page and runs its workbook export. The controls keep no
 * state: they show the values passed in and report a choice through callbacks, after which the
 * page is expected to build them anew. An export goes from exportAside(), which locks the control,
 * to awaitExport(), which waits, unlocks it and passes the outcome to tellExport().
 */
#include "widgets/charts/report_filter_kit.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/settings/settings_provider.h"
#include "theme/app_theme.h"
#include "widgets/charts/report_kit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace reportkit {

QPushButton *makePeriodButton(const QString &text, QWidget *parent)
{
    auto *period = new QPushButton(text, parent);
    period->setObjectName(QStringLiteral("reportPeriodButton"));
    period->setIcon(
        CustomIcons::materialIcon(QStringLiteral("date_range"), AppTheme::kIconSize, QColor(AppTheme::kPrimary)));
    AppTheme::setVariant(period, QStringLiteral("secondary"));
    return period;
}

QComboBox *makeGroupingBox(const QStringList &groupings, const std::function<QString(const QString &)> &caption,
    const QString &current, QObject *state, std::function<void(const QString &)> setGroupBy)
{
    auto *grouping = new QComboBox;
    grouping->setObjectName(QStringLiteral("reportGroupingBox"));
    for (const QString &value : groupings)
        grouping->addItem(caption(value), value);
    // A grouping that is not in the list gives -1, which leaves the box with nothing selected.
    grouping->setCurrentIndex(int(groupings.indexOf(current)));
    // activated comes only from the user's choice, so setting the index above does not call back.
    // It also comes when the current entry is chosen again.
    QObject::connect(
        grouping, &QComboBox::activated, grouping, [grouping, state, set = std::move(setGroupBy)](int index) {
            const QString value = grouping->itemData(index).toString();
            // The callback and the value are copied into the queued call, so it does not need the
            // box to be alive by then. If the state is destroyed first, Qt drops the call.
            QMetaObject::invokeMethod(
                state, [set, value] { set(value); }, Qt::QueuedConnection);
        });
    return grouping;
}

FilterCard makeFilterCard(const QStringList &groupings, const std::function<QString(const QString &)> &caption,
    const QString &current, const QString &periodText, QObject *state, std::function<void(const QString &)> setGroupBy,
    std::function<void()> pickPeriod)
{
    FilterCard made;
    QVBoxLayout *card = nullptr;
    made.holder = cardInHolder(QStringLiteral("ตัวกรอง"), &card);
    auto *grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("จัดกลุ่มตาม:")), 0, 0);
    grid->addWidget(label(QStringLiteral("ช่วงเวลา:")), 0, 1);
    made.grouping = makeGroupingBox(groupings, caption, current, state, std::move(setGroupBy));
    grid->addWidget(made.grouping, 1, 0);
    made.period = makePeriodButton(periodText);
    QObject::connect(made.period, &QPushButton::clicked, made.period, std::move(pickPeriod));
    grid->addWidget(made.period, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    card->addLayout(grid);
    return made;
}

QString workbookShopName(core::AppScope &scope)
{
    return scope.get<SettingsProvider>().getSettingValue(QStringLiteral("shop_name")).value_or(QString());
}

void tellExport(QWidget *page, const FileOutcome &outcome, const QString &savedAction)
{
    // A page without a snack bar host gets no message, whether the export worked or not.
    auto *bar = core::SnackBarHost::of(page);
    if (!bar)
        return;
    if (!outcome.ok) {
        bar->show(outcome.message, core::SnackBarHost::Kind::Error, 4000);
        return;
    }
    // The action only closes the bar: the saved file's path is in the message.
    bar->show(outcome.message, core::SnackBarHost::Kind::Info, 5000, savedAction, [] {});
}

namespace {

// The arguments are taken by value because they must live in the coroutine's frame after
// exportAside() has returned. The page and the control may be deleted during the wait, which the
// QPointers show as null.
QCoro::Task<void> awaitExport(
    QPointer<QWidget> page, QPointer<QWidget> control, QCoro::Task<FileOutcome> saving, QString savedAction)
{
    const FileOutcome outcome = co_await std::move(saving);
    // Unlocked after a failed outcome as well, so the user can try again.
    if (control)
        control->setEnabled(true);
    if (page)
        tellExport(page, outcome, savedAction);
}

} // namespace

void exportAside(QWidget *page, QWidget *control, std::function<QCoro::Task<FileOutcome>()> exportWorkbook,
    const QString &savedAction)
{
    // A disabled control means an export is running. Without a control nothing holds back a second
    // start.
    if (control && !control->isEnabled())
        return;
    if (control)
        control->setEnabled(false);
    // The function object is gone once exportAside() returns while the task may still be running,
    // so the task must not read the object's captures after it first suspends.
    QCoro::Task<FileOutcome> saving = exportWorkbook();
    core::runDetached(awaitExport(page, control, std::move(saving), savedAction), QStringLiteral("ReportExport"));
}

} // namespace reportkit
