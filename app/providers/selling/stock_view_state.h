#pragma once
// What the counter's stock view decides: the location shown (the default one at first, else the
// first), the category and the tab it loads for, the search it hands on (three characters or
// more, or none), and the product group opened in the groups tab. It reads and loads the
// application-wide stock holders, whose lists outlive it, and changes nothing. Owned by
// StockViewDialog.
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class CategoryProvider;
class StockLocationProvider;
class StockReportProvider;

class StockViewState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockViewState)

public:
    StockViewState(StockLocationProvider &locations, StockReportProvider &report, CategoryProvider &categories,
        QObject *parent = nullptr);

    StockLocationProvider &locations() const { return m_locations; }
    StockReportProvider &report() const { return m_report; }
    CategoryProvider &categories() const { return m_categories; }

    std::optional<qint64> selectedLocationId() const { return m_locationId; }
    std::optional<qint64> selectedCategoryId() const { return m_categoryId; }
    std::optional<qint64> expandedGroupId() const { return m_expandedGroup; }

    // The first load: the locations, then the chosen one's products.
    QCoro::Task<void> loadInitialData();
    // Another location: the category and the opened group go, the shown tab loads again.
    QCoro::Task<void> chooseLocation(std::optional<qint64> locationId);
    QCoro::Task<void> chooseCategory(std::optional<qint64> categoryId);
    // Another tab (0 products, 1 product groups): the opened group goes, that tab loads.
    QCoro::Task<void> chooseTab(int index);
    void search(const QString &text);
    // Opens the group, or closes it when it was the opened one.
    void tapGroup(qint64 groupId);

Q_SIGNALS:
    // The chosen location changed: the location box shows it.
    void locationChosen();
    // The category went back to all: the category box shows it.
    void categoryCleared();
    // The opened group changed: the lists show it.
    void expansionChanged();

private:
    QCoro::Task<void> refreshDataForCurrentTab();

    StockLocationProvider &m_locations;
    StockReportProvider &m_report;
    CategoryProvider &m_categories;
    std::optional<qint64> m_locationId;
    std::optional<qint64> m_categoryId;
    std::optional<qint64> m_expandedGroup;
    int m_tab = 0;
};
