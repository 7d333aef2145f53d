/*
 * Lays out a scrolling help page in which four titled sections stand one under the other: the
 * request's address and query keys, example requests, sample code and the headers. The constructor
 * asks one builder for each section, and each of those makes a tinted panel and fills it from top
 * to bottom with rows made by the small helpers. The addresses shown are put together from
 * baseUrl(), so the host, port and path prefix are changed in one place. The page keeps no state
 * and connects no signals; the order of the calls decides only the order on screen.
 */
#include "screens/settings/api_parameter_info_screen.h"

#include "core/app_scope.h"
#include "theme/app_theme.h"
#include "widgets/page_scaffold.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A fixed host of the central server, chosen for this help page only.
const QString kCentralHost = QStringLiteral("api.ordelo.co.th");

// The family comes from the system's fixed-width font, but its size is replaced with the theme's
// pixel size, so that code lines match the text around them whatever size the system prefers.
QFont monospace(int pixelSize = AppTheme::kBodyPx)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

// A tinted panel of the theme (`tone` empty: the quiet grey one).
QFrame *panel(QWidget *parent, const QString &name, const QString &tone)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    AppTheme::setVariant(frame, QStringLiteral("panel"), tone);
    // Constructing the layout with the frame as parent installs it there. The section builders
    // fetch it back with frame->layout() and cast it to QVBoxLayout without a check, so another
    // layout type here would break those casts.
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(AppTheme::kGapLarge, AppTheme::kGapMedium, AppTheme::kGapLarge, AppTheme::kGapMedium);
    layout->setSpacing(AppTheme::kGap);
    return frame;
}

// Wraps, so a long caption grows downwards instead of widening its panel.
QLabel *bold(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setVariant(label, QStringLiteral("strong"));
    label->setWordWrap(true);
    return label;
}

// Word wrap stays off: lines break only at the newlines inside `code`, which keeps the indentation
// of the sample as written. The text can be selected with the mouse for copying.
QLabel *codeBlock(const QString &code, QWidget *parent, int pixelSize = AppTheme::kBodyPx)
{
    auto *label = new QLabel(code, parent);
    AppTheme::setVariant(label, QStringLiteral("code"));
    label->setFont(monospace(pixelSize));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A row of a panel: `label` in bold, `width` pixels wide, then `value` (returned) taking the rest.
QWidget *boldLabelRow(const QString &label, int width, const QString &value, QWidget *parent, QLabel **shown)
{
    // `shown` must point to a valid pointer, as it is written without a test. The value's label is
    // handed back through it so that the caller can add its own font or selection behaviour.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *name = bold(label, row);
    // A fixed width makes the values of several rows start at the same x position, provided those
    // rows ask for the same width: 80 for the address rows, 120 for the header rows.
    name->setFixedWidth(width);
    layout->addWidget(name);
    *shown = new QLabel(value, row);
    layout->addWidget(*shown, 1);
    return row;
}

} // namespace

ApiParameterInfoScreen::ApiParameterInfoScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(scope) // the page shows constants only
    setObjectName(QStringLiteral("apiParameterInfoScreen"));
    PageScaffold::Options options;
    // The remaining options keep their defaults; this one has to be set before fill() is given
    // them.
    options.showMenu = false;
    PageScaffold *scaffold = PageScaffold::fill(this, QStringLiteral("API Parameters Info"), options);
    scaffold->setBarTone(QStringLiteral("light"));

    auto *scroll = new QScrollArea(scaffold->body());
    // Lets the column follow the width of the visible area, which is what makes the wrapping
    // labels wrap. Without it the column would keep its own preferred size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget(scroll);
    // The builders create their widgets with the page as parent; adding them to this layout moves
    // them under `column`, so they scroll with it and are deleted with it.
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(AppTheme::kGap);
    layout->addWidget(_buildSectionTitle(QStringLiteral("🔗 Products API Parameters")));
    layout->addWidget(_buildApiInfo());
    layout->addSpacing(24);
    layout->addWidget(_buildSectionTitle(QStringLiteral("📋 Request Examples")));
    layout->addWidget(_buildRequestExamples());
    layout->addSpacing(24);
    layout->addWidget(_buildSectionTitle(QStringLiteral("🔧 Current Implementation")));
    layout->addWidget(_buildCurrentImplementation());
    layout->addSpacing(24);
    layout->addWidget(_buildSectionTitle(QStringLiteral("📊 Headers & Authentication")));
    layout->addWidget(_buildHeadersInfo());
    // Takes up the spare height on a tall window, so the sections stay together at the top instead
    // of spreading out.
    layout->addStretch(1);
    // Called once the column has its layout and contents, because a layout added to it later would
    // not be shown. The scroll area owns the column from here on.
    scroll->setWidget(column);
    scaffold->bodyLayout()->addWidget(scroll);
}

// Ends without a slash, so whatever is appended must begin with one: adding "/products" gives the
// path "/api/products", the same path the example request lines spell out.
QString ApiParameterInfoScreen::baseUrl()
{
    return QStringLiteral("http://") + kCentralHost + QStringLiteral(":8080/api");
}

// A theme variant carries the look, so the four headings change together with the theme.
QWidget *ApiParameterInfoScreen::_buildSectionTitle(const QString &title)
{
    auto *label = new QLabel(title, this);
    AppTheme::setVariant(label, QStringLiteral("accentTitle"));
    return label;
}

// Address values can be selected with the mouse, so an administrator can copy them. The label to
// make selectable comes back from boldLabelRow through `text`.
QWidget *ApiParameterInfoScreen::_buildInfoRow(const QString &label, const QString &value)
{
    QLabel *text = nullptr;
    QWidget *row = boldLabelRow(label, 80, value, this, &text);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return row;
}

// Key and type have fixed widths of 100 and 60 pixels, which lines up the rows as a table of three
// columns; the description takes the remaining width and wraps there. A key too long for 100
// pixels in the fixed-width font would need a wider column.
QWidget *ApiParameterInfoScreen::_buildParameterRow(const QString &key, const QString &type, const QString &description)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *keyLabel = new QLabel(key, row);
    AppTheme::setVariant(keyLabel, QStringLiteral("accent"));
    keyLabel->setFont(monospace());
    keyLabel->setFixedWidth(100);
    layout->addWidget(keyLabel);
    auto *typeLabel = new QLabel(type, row);
    AppTheme::setVariant(typeLabel, QStringLiteral("mutedItalic"));
    typeLabel->setFixedWidth(60);
    layout->addWidget(typeLabel);
    auto *text = new QLabel(description, row);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}

QWidget *ApiParameterInfoScreen::_buildApiInfo()
{
    QFrame *box = panel(this, QStringLiteral("apiInfoPanel"), QString());
    // The cast holds because panel() installs a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    layout->addWidget(_buildInfoRow(QStringLiteral("Base URL:"), baseUrl()));
    layout->addWidget(_buildInfoRow(QStringLiteral("Endpoint:"), QStringLiteral("/products")));
    layout->addWidget(_buildInfoRow(QStringLiteral("Method:"), QStringLiteral("GET")));
    // Built from the same two pieces as the base address and endpoint rows above; if the endpoint
    // changes, both literals and the one in _buildExampleRequest change with it.
    layout->addWidget(_buildInfoRow(QStringLiteral("Full URL:"), baseUrl() + QStringLiteral("/products")));
    layout->addSpacing(8);
    layout->addWidget(bold(QStringLiteral("Query Parameters (Optional):"), box));
    // The question mark after a type marks a value that may be left out, in step with the heading
    // over these rows.
    layout->addWidget(_buildParameterRow(
        QStringLiteral("category_id"), QStringLiteral("int?"), QStringLiteral("กรองตามหมวดหมู่ (เช่น 1, 2, 3)")));
    layout->addWidget(_buildParameterRow(
        QStringLiteral("search"), QStringLiteral("string?"), QStringLiteral("ค้นหาชื่อสินค้า (เช่น \"กาแฟ\", \"ชา\")")));
    layout->addWidget(_buildParameterRow(
        QStringLiteral("limit"), QStringLiteral("int?"), QStringLiteral("จำนวนผลลัพธ์สูงสุด (default: ทั้งหมด)")));
    layout->addWidget(_buildParameterRow(
        QStringLiteral("offset"), QStringLiteral("int?"), QStringLiteral("เริ่มต้นจากตำแหน่ง (default: 0)")));
    return box;
}

// Shows one request twice under its caption, as a request line and as a full address. The two come
// from separate arguments and are not compared, so a caller has to give the same query in both.
QWidget *ApiParameterInfoScreen::_buildExampleRequest(
    const QString &caption, const QString &requestLine, const QString &query)
{
    auto *example = new QWidget(this);
    auto *layout = new QVBoxLayout(example);
    layout->setContentsMargins(0, 0, 0, 0);
    // Tighter than the gap _buildRequestExamples puts between examples, so the three lines read as
    // one group.
    layout->setSpacing(2);
    layout->addWidget(bold(caption, example));
    auto *line = new QLabel(requestLine, example);
    AppTheme::setVariant(line, QStringLiteral("success"));
    line->setFont(monospace());
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(line);
    // `query` brings its own question mark: "?category_id=1" gives an address ending in
    // "/products?category_id=1", and an empty query leaves the bare endpoint. The text is shown as
    // given, without percent-encoding, so Thai search words stay readable.
    auto *url = new QLabel(baseUrl() + QStringLiteral("/products") + query, example);
    AppTheme::setVariant(url, QStringLiteral("caption"));
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(url);
    return example;
}

QWidget *ApiParameterInfoScreen::_buildRequestExamples()
{
    QFrame *box = panel(this, QStringLiteral("requestExamplesPanel"), QStringLiteral("success"));
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    // Replaces the spacing set by panel(), to set the examples apart from one another.
    layout->setSpacing(AppTheme::kGapMedium);
    layout->addWidget(
        _buildExampleRequest(QStringLiteral("ดึงสินค้าทั้งหมด:"), QStringLiteral("GET /api/products"), QString()));
    layout->addWidget(_buildExampleRequest(QStringLiteral("กรองตามหมวดหมู่:"),
        QStringLiteral("GET /api/products?category_id=1"), QStringLiteral("?category_id=1")));
    layout->addWidget(_buildExampleRequest(
        QStringLiteral("ค้นหาสินค้า:"), QStringLiteral("GET /api/products?search=กาแฟ"), QStringLiteral("?search=กาแฟ")));
    layout->addWidget(_buildExampleRequest(QStringLiteral("กรองและค้นหาพร้อมกัน:"),
        QStringLiteral("GET /api/products?category_id=1&search=ชา"), QStringLiteral("?category_id=1&search=ชา")));
    return box;
}

QWidget *ApiParameterInfoScreen::_buildCurrentImplementation()
{
    QFrame *box = panel(this, QStringLiteral("implementationPanel"), QStringLiteral("purple"));
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    layout->addWidget(bold(QStringLiteral("ใน ApiService.getProducts():"), box));
    // The sample is plain text that the compiler does not check, so it has to be edited by hand
    // when the routine it describes changes. The adjacent literals join into one string; the last
    // has no newline, which avoids an empty line at the end of the block.
    layout->addWidget(
        codeBlock(QStringLiteral("QCoro::Task<QList<Product>> getProducts(std::optional<int> categoryId = {},\n"
                                 "                                        std::optional<QString> search = {})\n"
                                 "{\n"
                                 "    ApiQuery query;\n"
                                 "    if (categoryId)\n"
                                 "        query.append({\"category_id\", *categoryId});\n"
                                 "    if (search && !search->isEmpty())\n"
                                 "        query.append({\"search\", *search});\n"
                                 "    const ApiResponse answer = co_await get(\"/products\", query);\n"
                                 "    co_return productsFrom(answer.object().value(\"data\").toArray());\n"
                                 "}"),
            box));
    layout->addSpacing(8);
    layout->addWidget(bold(QStringLiteral("ใน ProductProvider.loadProducts():"), box));
    // Only the address in the last line is computed, so it follows baseUrl(); the rest is fixed
    // text. The smaller font helps the long lines fit, as a code block does not wrap.
    layout->addWidget(codeBlock(QStringLiteral("// ไม่ได้ส่งพารามิเตอร์ใดๆ จึงดึงสินค้าทั้งหมด\n"
                                               "const auto products = co_await m_apiService.getProducts();\n"
                                               "// ผลลัพธ์: GET ")
            + baseUrl() + QStringLiteral("/products"),
        box, AppTheme::kSmallPx));
    return box;
}

// Like _buildInfoRow, but with a wider name column for names such as "Authorization:" and a
// fixed-width font for the value, which is not made selectable.
QWidget *ApiParameterInfoScreen::_buildHeaderRow(const QString &name, const QString &value)
{
    QLabel *text = nullptr;
    QWidget *row = boldLabelRow(name, 120, value, this, &text);
    text->setFont(monospace());
    return row;
}

QWidget *ApiParameterInfoScreen::_buildHeadersInfo()
{
    QFrame *box = panel(this, QStringLiteral("headersPanel"), QStringLiteral("warning"));
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    layout->addWidget(bold(QStringLiteral("HTTP Headers ที่ส่งไป:"), box));
    layout->addWidget(_buildHeaderRow(QStringLiteral("Content-Type:"), QStringLiteral("application/json")));
    layout->addWidget(_buildHeaderRow(QStringLiteral("Authorization:"), QStringLiteral("Bearer {jwt_token}")));
    layout->addWidget(_buildHeaderRow(QStringLiteral("Accept:"), QStringLiteral("application/json")));
    layout->addSpacing(8);
    layout->addWidget(bold(QStringLiteral("Token จาก:"), box));
    layout->addWidget(new QLabel(QStringLiteral("• อ่านจากที่เก็บข้อมูลเข้ารหัส (SecureStore) คีย์ \"auth_token\""), box));
    layout->addWidget(new QLabel(QStringLiteral("• ได้จากการ login สำเร็จ"), box));
    layout->addWidget(new QLabel(QStringLiteral("• ตัวดักคำขอของ HTTP client ใส่ให้อัตโนมัติทุกคำขอ"), box));
    return box;
}
