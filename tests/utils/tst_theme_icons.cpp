// The light theme's colours and style sheet, asset pictures with their placeholder, icons drawn
// by name from the bundled icon font, the menus' pictures, and the fonts of symbols inside texts.
#include "icons/custom_icons.h"
#include "models/shared/menu_item.h"
#include "shell/app_look.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QImageReader>
#include <QSet>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace Qt::StringLiterals;

class TestThemeIcons final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lightThemeColours();
    void applyInstallsTheme();
    void wheelTurnsOnlyAFocusedDropDown();

    void assetScaledIntoSquare_data();
    void assetScaledIntoSquare();
    void missingAssetGivesPlaceholder_data();
    void missingAssetGivesPlaceholder();
    void materialIconRenders();
    void materialIconWithoutFont();
    void menuPicturesExist();
    void symbolsInTextsHaveGlyphs_data();
    void symbolsInTextsHaveGlyphs();

private:
    QString m_dataDir;
    QTemporaryDir m_assets;
};

namespace {

int opaquePixels(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                ++count;
    return count;
}

// Bounding box of the opaque pixels.
QRect opaqueBounds(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

void TestThemeIcons::initTestCase()
{
    m_dataDir = qEnvironmentVariable("ORDELO_DATA_DIR");
    QVERIFY2(!m_dataDir.isEmpty(), "ORDELO_DATA_DIR must name the build's data folder");
    QVERIFY(m_assets.isValid());

    // A wide red picture (4:1) and a file that is not a picture.
    QDir(m_assets.path()).mkpath(u"assets/icons"_s);
    QImage wide(80, 20, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(m_assets.path() + u"/assets/icons/wide.png"_s));
    QFile broken(m_assets.path() + u"/assets/icons/broken.png"_s);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // The icon font the placeholder uses, copied beside the test pictures.
    QDir(m_assets.path()).mkpath(u"assets/fonts"_s);
    QFile::copy(m_dataDir + u"/assets/fonts/MaterialIcons-Regular.ttf"_s,
        m_assets.path() + u"/assets/fonts/MaterialIcons-Regular.ttf"_s);
}

void TestThemeIcons::lightThemeColours()
{
    const AppTheme::Theme theme = AppTheme::lightTheme();
    QCOMPARE(theme.primary, QColor(u"#2196F3"_s));
    QCOMPARE(theme.secondary, QColor(u"#4ECDC4"_s));
    QCOMPARE(theme.error, QColor(u"#E57373"_s));
    QCOMPARE(theme.palette.color(QPalette::Highlight), QColor(u"#2196F3"_s));
    QCOMPARE(theme.palette.color(QPalette::Window), QColor(u"#F5F5F5"_s));
    QCOMPARE(theme.palette.color(QPalette::Base), QColor(Qt::white));
    // Every colour placeholder of the sheet was filled in.
    QVERIFY(!theme.styleSheet.contains(u'@'));
    // ... each whole: a name filled in at a shorter name's end leaves letters after its colour.
    const QRegularExpressionMatch cut = QRegularExpression(u":\\s*#[0-9a-fA-F]+[g-zG-Z]\\w*"_s).match(theme.styleSheet);
    QVERIFY2(!cut.hasMatch(), qPrintable(cut.captured()));
    QVERIFY(theme.styleSheet.contains(u"#2196f3"_s));
    QVERIFY(theme.styleSheet.contains(u"border-radius: 12px"_s));
}

void TestThemeIcons::applyInstallsTheme()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    AppTheme::apply(*app);
    QCOMPARE(app->styleSheet(), AppTheme::lightTheme().styleSheet);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(AppTheme::kPrimary));

    // A filled button picks up the blue; the sheet parses (an unparsable sheet leaves defaults).
    QPushButton button(u"OK"_s);
    button.ensurePolished();
    button.resize(120, 40);
    const QImage shot = button.grab().toImage();
    QCOMPARE(QColor(shot.pixel(shot.width() / 2, 4)), QColor(AppTheme::kPrimary));
    app->setStyleSheet(QString());
}

namespace {

// One notch of the wheel downwards over `target`'s middle, delivered as the mouse's own (only
// those travel on to the parent when ignored).
void wheelDown(QWidget *target)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(
        at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

} // namespace

// A settings page scrolled with the wheel over a drop-down scrolls on, the drop-down keeping its
// choice (it once switched the language); once the cashier clicked into it, the wheel turns it.
void TestThemeIcons::wheelTurnsOnlyAFocusedDropDown()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    AppTheme::apply(*app);
    QScrollArea page;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    auto *name = new QLineEdit(body); // where the cashier typed last
    column->addWidget(name);
    auto *language = new QComboBox(body);
    language->addItems({ u"ไทย"_s, u"English"_s });
    auto *number = new QSpinBox(body);
    column->addWidget(language);
    column->addWidget(number);
    column->addSpacing(3000);
    page.setWidget(body);
    page.resize(400, 300);
    page.show();
    QApplication::setActiveWindow(&page);
    QVERIFY(QTest::qWaitForWindowActive(&page));
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    QCOMPARE(language->focusPolicy(), Qt::StrongFocus);

    wheelDown(language);
    wheelDown(number);
    QCOMPARE(language->currentIndex(), 0);
    QCOMPARE(number->value(), 0);
    QVERIFY(page.verticalScrollBar()->value() > 0);

    page.verticalScrollBar()->setValue(0);
    language->setFocus();
    QTRY_VERIFY(language->hasFocus());
    wheelDown(language);
    QCOMPARE(language->currentIndex(), 1);
    app->setStyleSheet(QString());
}

void TestThemeIcons::assetScaledIntoSquare_data()
{
    QTest::addColumn<double>("size");
    QTest::newRow("48") << 48.0;
    QTest::newRow("24") << 24.0;
}

void TestThemeIcons::assetScaledIntoSquare()
{
    QFETCH(double, size);
    CustomIcons::setAssetRoot(m_assets.path());
    const QPixmap icon = CustomIcons::getIcon(u"assets/icons/wide.png"_s, size);
    QCOMPARE(icon.deviceIndependentSize(), QSizeF(size, size));
    // 4:1 fitted into the square: full width, a quarter of the height, centred, nothing cropped.
    const QRect box = opaqueBounds(icon);
    const int side = int(size);
    QCOMPARE(box.width(), side);
    QVERIFY2(std::abs(box.height() - side / 4) <= 1, qPrintable(QString::number(box.height())));
    QVERIFY(std::abs(box.center().y() - side / 2) <= 1);
    QCOMPARE(QColor(icon.toImage().pixel(side / 2, side / 2)), QColor(Qt::red));
}

void TestThemeIcons::missingAssetGivesPlaceholder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("size");
    QTest::newRow("not in the assets") << u"assets/icons/none.png"_s << 40.0;
    QTest::newRow("not a picture") << u"assets/icons/broken.png"_s << 32.0;
    QTest::newRow("leaves the root") << u"../outside.png"_s << 40.0;
    QTest::newRow("absolute") << u"/etc/hostname"_s << 40.0;
    QTest::newRow("empty path, fractional size") << QString() << 30.5;
}

void TestThemeIcons::missingAssetGivesPlaceholder()
{
    QFETCH(QString, path);
    QFETCH(double, size);
    CustomIcons::setAssetRoot(m_assets.path());
    const QPixmap icon = CustomIcons::getIcon(path, size);
    QCOMPARE(icon.deviceIndependentSize().toSize(), QSize(qRound(size), qRound(size)));
    QVERIFY(opaquePixels(icon) > 0);
    // The symbol is grey: every drawn pixel has equal channels.
    const QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) == 255)
                QVERIFY(qRed(px) == qGreen(px) && qGreen(px) == qBlue(px));
        }
}

void TestThemeIcons::materialIconRenders()
{
    CustomIcons::setAssetRoot(m_dataDir);
    const QString fontFile = m_dataDir + u"/assets/fonts/MaterialIcons-Regular.ttf"_s;
    if (!QFileInfo::exists(fontFile))
        QSKIP("icon font not copied into the build's data folder");
    const QString family = CustomIcons::materialFontFamily();
    QVERIFY(!family.isEmpty());

    // The name shapes into one glyph of the icon font (a ligature), not into letters.
    QFont font(family);
    font.setPixelSize(48);
    font.setStyleStrategy(QFont::NoFontMerging);
    QTextLayout layout(u"point_of_sale"_s, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.constFirst().glyphIndexes().size(), 1);

    const QPixmap icon = CustomIcons::materialIcon(u"point_of_sale"_s, 48, Qt::black);
    QCOMPARE(icon.deviceIndependentSize(), QSizeF(48, 48));
    const int drawn = opaquePixels(icon);
    QVERIFY2(drawn > 48 * 48 / 10, qPrintable(QString::number(drawn)));
    QVERIFY(drawn < 48 * 48);
}

void TestThemeIcons::materialIconWithoutFont()
{
    QTemporaryDir empty;
    CustomIcons::setAssetRoot(empty.path());
    QVERIFY(CustomIcons::materialFontFamily().isEmpty());
    const QPixmap icon = CustomIcons::materialIcon(u"point_of_sale"_s, 24, Qt::black);
    QCOMPARE(icon.deviceIndependentSize(), QSizeF(24, 24));
    QCOMPARE(opaquePixels(icon), 0);
    // The placeholder is still drawn, by hand.
    QVERIFY(opaquePixels(CustomIcons::getIcon(u"assets/none.png"_s, 24)) > 0);
}

void TestThemeIcons::menuPicturesExist()
{
    // Every picture either menu names, under any settings and shift state.
    QSet<QString> named;
    for (const MenuItem &item : MenuCatalogue::allItems())
        if (item.iconAsset)
            named.insert(*item.iconAsset);
    for (const bool flag : { false, true }) {
        const MenuSettings settings { flag, flag, !flag };
        for (const bool shiftOpen : { false, true })
            for (const MenuSection &section : MenuCatalogue::drawerSections(settings, shiftOpen))
                for (const MenuItem &item : section.items)
                    if (item.iconAsset)
                        named.insert(*item.iconAsset);
    }
    QVERIFY(named.size() > 40);

    CustomIcons::setAssetRoot(m_dataDir);
    const QImage placeholder = CustomIcons::brokenImage(72).toImage();
    for (const QString &asset : std::as_const(named)) {
        QImageReader reader(m_dataDir + u'/' + asset);
        const QImage picture = reader.read();
        QVERIFY2(!picture.isNull(), qPrintable(asset + u": "_s + reader.errorString()));
        // Drawn in the theme's blue.
        bool blue = false;
        for (int y = 0; y < picture.height() && !blue; ++y)
            for (int x = 0; x < picture.width() && !blue; ++x)
                blue = QColor(picture.pixel(x, y)) == QColor(AppTheme::kPrimary);
        QVERIFY2(blue, qPrintable(asset));
        QVERIFY2(CustomIcons::getIcon(asset, 72).toImage() != placeholder, qPrintable(asset));
    }
}

void TestThemeIcons::symbolsInTextsHaveGlyphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("feature switch") << u"✅ อัปเดตสต็อกทันทีเมื่อมีการขาย"_s;
    QTest::newRow("padlock") << u"🔒 ไม่สามารถขายสินค้าที่สต็อกเป็น 0 ได้"_s;
    QTest::newRow("warning sign") << u"⚠️ คำเตือนสำคัญ"_s;
    QTest::newRow("fire and bin")
        << u"🔥 อันตราย! 🗑️ ข้อมูลการขายทั้งหมด 🚫"_s;
    QTest::newRow("pin") << u"📌 รองรับไฟล์: JPG, PNG, GIF, WebP (ขนาดไม่เกิน 5 MB)"_s;
    QTest::newRow("section titles") << u"🔗 Products API Parameters 📋 Request Examples 🔧 📊"_s;
    QTest::newRow("mail and bulb") << u"📧 ตรวจสอบอีเมลของคุณ 💡"_s;
    QTest::newRow("bullet and baht") << u"• ได้จากการ login สำเร็จ ฿1,234.50"_s;
}

void TestThemeIcons::symbolsInTextsHaveGlyphs()
{
    QFETCH(QString, text);
    CustomIcons::setAssetRoot(m_dataDir);
    AppLook::installFonts();
    // Shaped with the program's font and its fallbacks: no character may come out as the
    // empty box of a missing glyph (glyph 0).
    QTextLayout layout(text, AppFonts::font(AppTheme::kBodyPx));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs)
        QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(run.rawFont().familyName() + u" lacks a glyph"_s));
    // Every visible character comes from the bundled fonts, not from whatever the machine happens
    // to have (the emoji presentation selector after a symbol draws nothing).
    for (qsizetype i = 0; i < text.size(); i += text.at(i).isHighSurrogate() ? 2 : 1) {
        const char32_t c = QStringView(text).mid(i).toUcs4().constFirst();
        if (c == 0xFE0F || QChar::isSpace(c))
            continue;
        for (const QGlyphRun &run : layout.glyphRuns(int(i), QChar::requiresSurrogates(c) ? 2 : 1))
            QVERIFY2(AppFonts::families().contains(run.rawFont().familyName()),
                qPrintable(u"U+%1 from %2"_s.arg(uint(c), 4, 16, u'0').arg(run.rawFont().familyName())));
    }
}

QTEST_MAIN(TestThemeIcons)
#include "tst_theme_icons.moc"
