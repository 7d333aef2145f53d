#pragma once
// The product detail page ("/product-detail"): a manager scans a product with the keyboard-wedge
// scanner and sees its data, its packaging units and its stock at every location with the total.
// Nothing is edited here; the lookup and its texts live in ProductDetailLookup.
#include <QWidget>

class BarcodeKeyboardWidget;
class ProductDetailLookup;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppScope;
}
namespace productkit {
class ThumbnailCache;
}

class ProductDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductDetailScreen)

public:
    explicit ProductDetailScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~ProductDetailScreen() override;

    ProductDetailLookup &lookup() const { return *m_lookup; }

private:
    void refresh();
    void rebuildDetails();
    void addSection(const QString &title);
    void addImage(const QString &url);

    ProductDetailLookup *m_lookup;
    productkit::ThumbnailCache *m_pictures;
    BarcodeKeyboardWidget *m_wedge = nullptr;
    QToolButton *m_clear = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_promptPage = nullptr;
    QLabel *m_message = nullptr;
    QScrollArea *m_detailPage = nullptr;
    QVBoxLayout *m_details = nullptr;
    QLabel *m_image = nullptr;
    QString m_imageUrl;
};
