#pragma once
// What the dashboard decides: the six tabs' periods (the low-stock tab's threshold and limit),
// their answers and loading flags, which tab loads when, and the figures each tab shows, read
// leniently from the server's answers (a missing object or list shows "ไม่มีข้อมูล", a
// non-number counts 0, an hour entry without a whole "hour" is skipped). Only the answer to a
// tab's latest request is kept, so a tab always shows its selected period. Owned by the
// dashboard screen; lives as long as it.
#include "core/change_notifier.h"
#include "providers/shared/latest_request.h"
#include "services/reports/dashboard_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <array>
#include <optional>

class DashboardState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardState)

public:
    enum Tab { summary, lowStock, byHour, byWeekday, bestSellers, byStaff };
    static constexpr int kTabCount = 6;

    // What a tab's body shows, the first that applies.
    enum class Body { loading, noData, empty, content };

    struct Bar
    {
        QString axisLabel; // under the bar; may be empty
        QString tipTitle; // the tooltip's first line
        double value = 0;
    };
    struct Slice
    {
        QString name;
        double value = 0;
        QString share; // "10.0%"
        int position = 0; // in the list: its colour is the palette's colour at position modulo its length
    };
    struct SummaryFigures
    {
        QString bills;
        QString total; // "฿1,234.50"
        QString average;
        QString customers;
        QList<Bar> daily; // empty: no daily chart
    };
    struct LowStockRow
    {
        QString name;
        QString stock;
        bool outOfStock = false;
        QString price; // "฿12.00"
    };
    struct LowStockFigures
    {
        QString total;
        QList<LowStockRow> rows;
    };

    explicit DashboardState(QObject *parent = nullptr);

    static QStringList periodChoices(Tab tab);
    static QString periodLabel(const QString &period);
    static QString failurePrefix(Tab tab);

    QString period(Tab tab) const { return m_periods.at(tab); }
    int lowStockThreshold() const { return m_threshold; }
    int lowStockLimit() const { return m_limit; }
    const std::optional<QJsonObject> &answer(Tab tab) const { return m_answers.at(tab); }
    bool isLoading(Tab tab) const { return m_loading.at(tab); }
    Body body(Tab tab) const;

    // Starts the six loads together (summary first, staff last) and completes when all have ended.
    QCoro::Task<void> loadAll();
    // The selected tab's load when it has no answer and is not loading; nothing otherwise.
    void tabSelected(int index);
    // A chip: sets the tab's period and reloads it; the selected chip does nothing.
    void choosePeriod(Tab tab, const QString &period);
    // The settings dialog's fields: a whole number (sign allowed) replaces the value, anything
    // else changes nothing.
    void editThreshold(const QString &text);
    void editLimit(const QString &text);
    // Loads one tab with its current period (or threshold and limit). Never throws.
    QCoro::Task<void> load(Tab tab);

    // The figures of a tab that has content.
    SummaryFigures summaryFigures() const;
    LowStockFigures lowStockFigures() const;
    QList<Bar> hourBars() const;
    QList<Bar> staffBars() const;
    QList<Slice> weekdaySlices() const;
    QList<Slice> bestSellerSlices() const;
    // The answer's "data" list of a chart tab; none when it is missing or no list.
    std::optional<QList<QJsonObject>> chartEntries(Tab tab) const;

    // "฿" and "#,##0.00" of a value; a non-number counts 0.
    static QString baht(const QJsonValue &value);
    // A count as the plain text of its number; a non-number counts 0.
    static QString countText(const QJsonValue &value);
    static double number(const QJsonValue &value);

    const DashboardService &service() const { return m_service; }

Q_SIGNALS:
    // A load failed: the tab's prefix and the failure's text, for the snack bar.
    void loadFailed(int tab, const QString &message);

private:
    QCoro::Task<QJsonObject> request(Tab tab) const;
    QList<Slice> slices(Tab tab, const QString &nameKey, const QString &valueKey) const;

    DashboardService m_service;
    std::array<QString, kTabCount> m_periods;
    int m_threshold = 10;
    int m_limit = 20;
    std::array<std::optional<QJsonObject>, kTabCount> m_answers;
    std::array<bool, kTabCount> m_loading {};
    std::array<LatestRequest, kTabCount> m_latest {};
};
