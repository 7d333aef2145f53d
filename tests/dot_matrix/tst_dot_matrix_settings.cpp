// The decisions of the dot-matrix settings page without a window or a server: where a drop puts
// a box (offsets from its group's origin, to the nearest hundredth, no bounds), the boxes' page
// positions, the Manual tab's field rules and the picture opacity's steps.
#include "providers/dotmatrix/dot_matrix_settings_state.h"

#include <QJsonDocument>
#include <QtTest>

// Passes the rounding function through to the tests, so that its halves can be checked apart from
// a drop. The specialization has to stand before its first use.
template <> struct testseam::Access<DotMatrixSettingsState>
{
    static double _roundToDecimal(double value) { return DotMatrixSettingsState::_roundToDecimal(value); }
};
using Seam = testseam::Access<DotMatrixSettingsState>;

using namespace Qt::StringLiterals;

namespace {

// Finds a box by its label, so the tests do not depend on the order of the sections. An unknown
// label gives -1, which is no valid index.
int sectionNamed(const QString &label)
{
    const QList<DotMatrixSettingsState::Section> &sections = DotMatrixSettingsState::sections();
    for (int i = 0; i < sections.size(); ++i)
        if (sections.at(i).label == label)
            return i;
    return -1;
}

} // namespace

// The tests call the settings state directly and read the layout it holds or returns. The static
// functions get a layout passed in, while the editing tests build a state of their own and so
// start from the defaults. The two _data slots feed their tests row by row.
class TstDotMatrixSettings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsCoverEveryPrintedItem()
    {
        const QList<DotMatrixSettingsState::Section> &sections = DotMatrixSettingsState::sections();
        QCOMPARE(sections.size(), 19);
        QSet<QString> keys;
        for (const auto &section : sections) {
            keys << section.xKey << section.yKey;
            // Every key a box writes is a number of the layout.
            QVERIFY2(DotMatrixConfig::defaultConfig().toMap().value(section.xKey).isDouble(), qPrintable(section.xKey));
            // A key missing from the map gives an undefined value, which is not a double, so a
            // misspelt key fails here too.
            QVERIFY2(DotMatrixConfig::defaultConfig().toMap().value(section.yKey).isDouble(), qPrintable(section.yKey));
        }
        // 19 boxes with an x and a y key make 38. Two boxes sharing a key would make the set
        // smaller.
        QCOMPARE(keys.size(), 38);
        // The default layout: header 20, 20, bill box 0, 0, bill number 5, 5.
        QCOMPARE(DotMatrixSettingsState::positionText(DotMatrixSettingsState::sectionPosition(
                     DotMatrixConfig::defaultConfig(), sectionNamed(u"เลขที่บิล"_s))),
            u"(25.00, 25.00)"_s);
        // The manual rows hold all 53 numbers once.
        QSet<QString> manual;
        // A row may have just one of the two keys. The blank one is skipped, or the empty string
        // would count as one more key.
        for (const auto &row : DotMatrixSettingsState::manualRows()) {
            if (!row.xKey.isEmpty())
                manual << row.xKey;
            if (!row.yKey.isEmpty())
                manual << row.yKey;
        }
        QCOMPARE(manual.size(), 53);
        QCOMPARE(DotMatrixSettingsState::switchRows().size(), 21);
    }

    // A row gives the drop point on the page and the offsets expected from it. In the first, x is
    // 123.456 - 30 - 10 = 83.456, kept as 83.46, and y is 80 - 40 - 5 = 35.
    void dropWritesTheBoxOffsets_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QPointF>("page");
        QTest::addColumn<QString>("xKey");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // Layout: header 30, 40; bill box 10, 5; customer box 300, 0; footer 20, 700.
        QTest::newRow("bill item") << u"เลขที่บิล"_s << QPointF(123.456, 80) << u"billNumberX"_s << 83.46 << 35.0;
        // The customer box has its own origin inside the header: 400 - 30 - 300 = 70, and 60.004 -
        // 40 - 0 = 20.004 becomes 20.
        QTest::newRow("customer item") << u"เบอร์โทร"_s << QPointF(400, 60.004) << u"customerPhoneX"_s << 70.0 << 20.0;
        // The body has no group origin, so the page point itself is rounded and stored.
        QTest::newRow("body: page point") << u"Body"_s << QPointF(33.333, 150.555) << u"bodyX"_s << 33.33 << 150.56;
        // Footer items count from the footer alone, without the header: 420.5 - 20 = 400.5 and 780
        // - 700 = 80.
        QTest::newRow("total line") << u"ยอดรวมทั้งสิ้น"_s << QPointF(420.5, 780) << u"grandTotalX"_s << 400.5 << 80.0;
        // Half a hundredth below zero goes away from zero.
        QTest::newRow("negative half") << u"Body"_s << QPointF(-0.125, -0.005) << u"bodyX"_s << -0.13 << -0.01;
        // Nothing is clamped: -50 - 20 gives -70, and 900 - 700 gives 200.
        QTest::newRow("off the page") << u"ภาษี"_s << QPointF(-50, 900) << u"taxX"_s << -70.0 << 200.0;
    }
    void dropWritesTheBoxOffsets()
    {
        QFETCH(QString, label);
        QFETCH(QPointF, page);
        QFETCH(QString, xKey);
        QFETCH(double, x);
        QFETCH(double, y);
        // Fields not set here keep their defaults, among them the customer box at 300, 0 and the
        // footer's x of 20.
        DotMatrixConfig layout;
        layout.headerX = 30;
        layout.headerY = 40;
        layout.billBoxX = 10;
        layout.billBoxY = 5;
        layout.footerY = 700;
        const int section = sectionNamed(label);
        QVERIFY(section >= 0);
        // The result is a new layout; the one passed in serves as the "before" side of the
        // comparison below.
        const DotMatrixConfig after = DotMatrixSettingsState::dropped(layout, section, page);
        const QString yKey = DotMatrixSettingsState::sections().at(section).yKey;
        // Ties the label to the key the row expects, so a box wired to another field fails before
        // its numbers are compared.
        QCOMPARE(DotMatrixSettingsState::sections().at(section).xKey, xKey);
        QCOMPARE(DotMatrixSettingsState::number(after, xKey), x);
        QCOMPARE(DotMatrixSettingsState::number(after, yKey), y);
        // Only the two keys changed.
        QJsonObject before = layout.toMap();
        QJsonObject changed = after.toMap();
        before.remove(xKey);
        before.remove(yKey);
        changed.remove(xKey);
        changed.remove(yKey);
        QCOMPARE(changed, before);
        // The box is drawn where it was dropped (to the hundredth).
        const QPointF drawn = DotMatrixSettingsState::sectionPosition(after, section);
        // Rounding moves a coordinate by at most 0.005; the extra 0.0001 leaves room for
        // floating-point error. The bill item comes back at 83.46 + 40 = 123.46, which is 0.004
        // from the drop.
        QVERIFY(qAbs(drawn.x() - page.x()) <= 0.0051 && qAbs(drawn.y() - page.y()) <= 0.0051);
    }

    void theDefaultDropOfTheBillNumber()
    {
        DotMatrixSettingsState state;
        state.dropSection(sectionNamed(u"เลขที่บิล"_s), QPointF(123.456, 80));
        // With the header at 20, 20 and the bill box at 0, 0: 123.456 - 20 = 103.456, rounded to
        // 103.46, and 80 - 20 = 60.
        QCOMPARE(state.config().billNumberX, 103.46);
        QCOMPARE(state.config().billNumberY, 60.0);
        // 0.125 is exact in binary, so this is a true half; it must go away from zero on both
        // sides.
        QCOMPARE(Seam::_roundToDecimal(0.125), 0.13);
        QCOMPARE(Seam::_roundToDecimal(-0.125), -0.13);
    }

    // The kept text is the leading part of the typed text that fits the field. Extra decimals are
    // cut, not rounded, so 12.345 leaves 12.34. Text that holds no number yet leaves the layout's
    // value alone.
    void fieldRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<double>("value");
        // The key starts at its default: headerX 20, colNoWidth 40.
        QTest::newRow("two decimals") << u"headerX"_s << u"12.345"_s << u"12.34"_s << 12.34;
        QTest::newRow("letters cut") << u"headerX"_s << u"1a"_s << u"1"_s << 1.0;
        // The minus stays in the field so that a negative number can be typed, but the value
        // remains 20 until a digit follows.
        QTest::newRow("lone minus keeps") << u"headerX"_s << u"-"_s << u"-"_s << 20.0;
        QTest::newRow("negative") << u"headerX"_s << u"-5"_s << u"-5"_s << -5.0;
        QTest::newRow("empty keeps") << u"headerX"_s << QString() << QString() << 20.0;
        QTest::newRow("point keeps") << u"headerY"_s << u"."_s << u"."_s << 20.0;
        QTest::newRow("width: letters empty") << u"colNoWidth"_s << u"abc"_s << QString() << 40.0;
        // A width takes no sign, and the text is not searched for a later number: -5 leaves an
        // empty field, not 5, and the width stays 40.
        QTest::newRow("width: no sign") << u"colNoWidth"_s << u"-5"_s << QString() << 40.0;
        QTest::newRow("width: decimals") << u"maxTableHeight"_s << u"250.567"_s << u"250.56"_s << 250.56;
    }
    void fieldRules()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(double, value);
        DotMatrixSettingsState state;
        // This call does the edit as well as returning the field's text, so it has to come before
        // the layout is read.
        QCOMPARE(state.editField(key, typed), kept);
        QCOMPARE(DotMatrixSettingsState::number(state.config(), key), value);
    }

    void aRowWritesTheOtherValueTheLayoutHolds()
    {
        DotMatrixSettingsState state;
        // A whole number is shown with one decimal, while other values show the decimals they
        // have.
        QCOMPARE(DotMatrixSettingsState::fieldText(20), u"20.0"_s);
        QCOMPARE(DotMatrixSettingsState::fieldText(103.46), u"103.46"_s);
        state.editField(u"bodyX"_s, u"250.5"_s);
        QCOMPARE(state.config().bodyX, 250.5);
        QCOMPARE(state.config().bodyY, 120.0);
        // The saved JSON must carry the edit as a number under the same key the field uses.
        QCOMPARE(
            QJsonDocument::fromJson(state.config().toJson().toUtf8()).object().value(u"bodyX"_s).toDouble(), 250.5);
        // A drop, then a typed Y: the dropped X stays.
        state.dropSection(sectionNamed(u"เลขที่บิล"_s), QPointF(70, 90));
        // The drop at 70, 90 less the header's 20, 20 stores 50 and 70.
        QCOMPARE(state.config().billNumberX, 50.0);
        state.editField(u"billNumberY"_s, u"33"_s);
        QCOMPARE(state.config().billNumberX, 50.0);
        // A typed number is the offset itself, with no origin taken off: 33 replaces the dropped
        // 70 as it stands.
        QCOMPARE(state.config().billNumberY, 33.0);
    }

    void opacitySteps()
    {
        DotMatrixSettingsState state;
        QCOMPARE(state.backgroundOpacity(), 0.3);
        QCOMPARE(DotMatrixSettingsState::opacityText(0.3), u"30%"_s);
        // The opacity moves in steps of a tenth, so 0.94 becomes 0.9 and is shown as 90%.
        state.setBackgroundOpacity(0.94);
        QCOMPARE(state.backgroundOpacity(), 0.9);
        QCOMPARE(DotMatrixSettingsState::opacityText(state.backgroundOpacity()), u"90%"_s);
        state.setBackgroundOpacity(0);
        // The lowest step is 0.1, so asking for 0 does not make the picture vanish.
        QCOMPARE(state.backgroundOpacity(), 0.1);
        // Forgetting the picture keeps the opacity chosen.
        state.setBackgroundPath(u"/tmp/form.png"_s);
        state.setBackgroundPath(std::nullopt);
        QCOMPARE(state.backgroundOpacity(), 0.1);
    }
};

// Runs without a GUI application, so tests added here cannot use widgets or fonts.
QTEST_GUILESS_MAIN(TstDotMatrixSettings)
#include "tst_dot_matrix_settings.moc"
