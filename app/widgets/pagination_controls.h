#pragma once
// The paging bar under the back office's paged lists: which records of how many are shown, the
// page-size choice and the first / previous / numbered / next / last buttons. It never changes
// its values itself: every user action is one signal, and the owning screen loads the page and
// calls setValues() with the new values.
#include <QList>
#include <QMargins>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QAbstractButton;

class PaginationControls final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaginationControls)

public:
    // Fixed for the life of the bar.
    struct Options
    {
        bool showLabels = false; // navigation buttons with icon and text, not icon only
        QMargins barInsets { 16, 16, 16, 16 };
        QList<int> itemsPerPageOptions { 5, 10, 25, 50, 100 };
    };

    // Marks the place of skipped page numbers in pageNumberLayout().
    static constexpr int kEllipsis = 0;

    explicit PaginationControls(QWidget *parent = nullptr);
    explicit PaginationControls(const Options &options, QWidget *parent = nullptr);
    ~PaginationControls() override;

    // Redraws the bar for these values (currentPage is 1-based).
    void setValues(int currentPage, int totalPages, int totalItems, int itemsPerPage);

    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    int totalItems() const { return m_totalItems; }
    int itemsPerPage() const { return m_itemsPerPage; }
    const Options &options() const { return m_options; }

    // The page buttons in order, kEllipsis where a "..." marker stands: at most five
    // consecutive pages around the current one, plus the first and the last.
    static QList<int> pageNumberLayout(int currentPage, int totalPages);

Q_SIGNALS:
    // The user asked for `page` (the page shown included).
    void pageChanged(int page);
    // The user picked a page size in the list.
    void itemsPerPageChanged(int itemsPerPage);

private:
    // "ไม่มีรายการ" for no records, else "แสดง {start}-{end} จาก {total} รายการ" with both
    // ends clamped to 1..totalItems.
    static QString _buildInfoText(int currentPage, int totalItems, int itemsPerPage);
    void rebuildNavigation();
    QAbstractButton *_buildNavigationButton(
        const QString &objectName, const QString &icon, const QString &text, bool enabled, int targetPage);
    QAbstractButton *_buildPageButton(int page);
    void onPageSizeActivated(int index);

    Options m_options;
    int m_currentPage = 1;
    int m_totalPages = 0;
    int m_totalItems = 0;
    int m_itemsPerPage = 10;

    QLabel *m_infoLabel = nullptr;
    QComboBox *m_pageSize = nullptr;
    QWidget *m_navigation = nullptr;
    QHBoxLayout *m_navigationRow = nullptr;
};
