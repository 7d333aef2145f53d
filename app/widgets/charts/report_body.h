#pragma once
// The body of a report page that loads: the spinner, the failure with its retry button, the
// "ไม่มีข้อมูล" text and the report page itself, which is built anew on each change of the page's
// state. Shared by the sales, payment-method, terminal and worker report pages.
#include "widgets/list_page_kit.h"

#include <QString>

#include <functional>
#include <optional>

class PageScaffold;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

class ReportBody final
{
public:
    // Fills the scaffold's body; `name` names the faces' widgets (name + "Error", ...).
    ReportBody(PageScaffold *scaffold, const QString &name);

    QPushButton *retry() const { return m_faces.retry; }
    // Shows the face for the state; true when the report page is to be built.
    bool show(bool loading, const std::optional<QString> &error, bool empty) const;
    // Puts a newly built page (named "reportPage") in place of the last one.
    void setPage(QScrollArea *area);

private:
    listpage::StateFaces m_faces;
    QWidget *m_content = nullptr;
    QWidget *m_page = nullptr;
};

namespace reportkit {

// Builds `body`'s report page anew: a scrolling column that `fill` fills, with a stretch under it.
void buildPage(ReportBody &body, const std::function<void(QVBoxLayout *)> &fill);

} // namespace reportkit
