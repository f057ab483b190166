/*
 * Checks how a zoom percentage is bounded, stepped, stored and applied to pixel values, the base
 * font and style sheets. Tests that need a stored percentage write it through a settings object of
 * their own, and the manager takes it over in loadSettings(). The store is cleared before each
 * test and data row, so an earlier value cannot leak into a later one. Zoom steps change only the
 * manager's own value; apply() then stores it, updates the application's font and sheet, and emits
 * scaleChanged.
 */
#include "support/testmain.h"
#include "ui/thememanager.h"
#include "ui/uiscalemanager.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Created on the first call, which comes from init() and so after initTestCase(). The names are
// given explicitly and the second differs from the application name set there, so a
// default-constructed QSettings would open a different store.
QSettings *scaleScope()
{
    static QSettings settings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"));
    return &settings;
}

} // namespace

class TestUiScaleManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    }

    void init()
    {
        scaleScope()->clear();
        scaleScope()->sync();
    }

    // Whole pixel values round to the nearest integer with halves going up: 10 at 85 % is 8.5 and
    // becomes 9, while 3 at 110 % is 3.3 and stays 3.
    void scaleStyleSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("75: 12 -> 9") << "font-size: 12px;" << 75 << "font-size: 9px;";
        QTest::newRow("75: 2 stays (1.5 up)") << "border: 2px solid;" << 75 << "border: 2px solid;";
        QTest::newRow("75: 1 and 0 stay") << "margin: 1px 0px;" << 75 << "margin: 1px 0px;";
        QTest::newRow("150: 12 -> 18, 6 -> 9") << "padding: 12px 6px;" << 150 << "padding: 18px 9px;";
        // The sign stays in place and the number behind it is scaled, so -8px becomes -12px.
        QTest::newRow("150: minus stays") << "margin: -8px 0;" << 150 << "margin: -12px 0;";
        QTest::newRow("85: halves up") << "width: 10px;" << 85 << "width: 9px;";
        QTest::newRow("110: several") << "a: 10px; b: 20px; c: 3px" << 110 << "a: 11px; b: 22px; c: 3px";
        // The number must be matched including its fraction. Scaling only the 5 in front of px
        // would turn 1.5px into 1.8px. Fractional results keep up to two decimals, so 1.125
        // becomes 1.13.
        QTest::newRow("150: fraction as a whole") << "border: 1.5px solid;" << 150 << "border: 2.25px solid;";
        QTest::newRow("75: fraction as a whole") << "border: 1.5px solid;" << 75 << "border: 1.13px solid;";
        QTest::newRow("100 unchanged") << "font-size: 13px;" << 100 << "font-size: 13px;";
        QTest::newRow("no px unchanged") << "font-weight: 600; color: #123456;" << 150
                                         << "font-weight: 600; color: #123456;";
        QTest::newRow("empty") << "" << 150 << "";
        QTest::newRow("other units untouched") << "font-size: 10pt; width: 12px" << 150
                                               << "font-size: 10pt; width: 18px";
    }

    void scaleStyleSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(int, percent);
        QFETCH(QString, expected);
        QCOMPARE(UiScaleManager::scaleStyleSheet(sheet, percent), expected);
    }

    // Positive values round as in style sheets: 5 at 130 % is 6.5 and becomes 7. Negative ones
    // come back unchanged, unlike a negative length in a sheet, so -5 stays -5 at 75 %.
    void scaled_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("expected");
        QTest::newRow("75: 1") << 75 << 1 << 1;
        QTest::newRow("75: 0") << 75 << 0 << 0;
        QTest::newRow("75: -5") << 75 << -5 << -5;
        QTest::newRow("75: 2") << 75 << 2 << 2;
        QTest::newRow("75: 28") << 75 << 28 << 21;
        QTest::newRow("150: 28") << 150 << 28 << 42;
        QTest::newRow("130: 5") << 130 << 5 << 7;
    }

    void scaled()
    {
        QFETCH(int, percent);
        QFETCH(int, px);
        QFETCH(int, expected);
        scaleScope()->setValue("app/uiScalePercent", percent);
        // Writes the value out before the manager reads it.
        scaleScope()->sync();
        UiScaleManager manager;
        manager.loadSettings();
        QCOMPARE(manager.scalePercent(), percent);
        QCOMPARE(manager.scaled(px), expected);
    }

    void loadBoundsStoredValue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << QVariant() << 100;
        QTest::newRow("300") << QVariant(300) << 150;
        QTest::newRow("40") << QVariant(40) << 75;
        QTest::newRow("120") << QVariant(120) << 120;
        // Text that is no number ends at the lower bound rather than at the default of 100;
        // QVariant::toInt() yields 0 for it, which is below 75.
        QTest::newRow("text") << QVariant(QStringLiteral("gross")) << 75;
    }

    void loadBoundsStoredValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        // An invalid QVariant stands for a missing key, so nothing is written and the default must
        // apply.
        if (stored.isValid())
            scaleScope()->setValue("app/uiScalePercent", stored);
        scaleScope()->sync();
        UiScaleManager manager;
        // Constructing the manager must not read the store: even with 300 stored it reports 100
        // until loadSettings() is called.
        QCOMPARE(manager.scalePercent(), 100);
        manager.loadSettings();
        QCOMPARE(manager.scalePercent(), expected);
    }

    void zoomSteps()
    {
        UiScaleManager manager;
        QSignalSpy spy(&manager, &UiScaleManager::scaleChanged);
        for (int expected : {110, 120, 130, 140, 150}) {
            QVERIFY(manager.zoomIn());
            QCOMPARE(manager.scalePercent(), expected);
        }
        // At the bound a step returns false and leaves the value alone.
        QVERIFY(!manager.zoomIn());
        QCOMPARE(manager.scalePercent(), 150);

        manager.resetZoom();
        QCOMPARE(manager.scalePercent(), 100);
        // Goes 100, 90, 80, 75. The third step is cut short at the bound but still returns true,
        // because the value changed.
        QVERIFY(manager.zoomOut());
        QVERIFY(manager.zoomOut());
        QVERIFY(manager.zoomOut());
        QCOMPARE(manager.scalePercent(), 75);
        QVERIFY(!manager.zoomOut());
        QCOMPARE(manager.scalePercent(), 75);

        // Steps alone neither store nor announce anything.
        QCOMPARE(spy.count(), 0);
        QVERIFY(!scaleScope()->contains("app/uiScalePercent"));

        // Starts off the ten-step grid: 145 + 10 would be 155, so the step is cut to 150 and still
        // counts as a change.
        scaleScope()->setValue("app/uiScalePercent", 145);
        scaleScope()->sync();
        manager.loadSettings();
        QVERIFY(manager.zoomIn());
        QCOMPARE(manager.scalePercent(), 150);
    }

    void baseFont()
    {
        UiScaleManager manager;
        QCOMPARE(manager.basePointSize(), 10.0);
        QFont font;
        font.setPointSizeF(10.5);
        manager.setBaseFont(font);
        QCOMPARE(manager.basePointSize(), 10.5);
        QFont pixelFont;
        // pointSizeF() returns -1 for such a font. The manager must fall back to 10.0 and not keep
        // the 10.5 from the previous font.
        pixelFont.setPixelSize(14); // no point size at all
        manager.setBaseFont(pixelFont);
        QCOMPARE(manager.basePointSize(), 10.0);
    }

    void applyScalesFontAndSheetTogether()
    {
        UiScaleManager manager;
        QFont font = QApplication::font();
        // A fixed base size makes the expected 12.0 independent of the platform's default font.
        font.setPointSizeF(10.0);
        manager.setBaseFont(font);
        manager.loadSettings();
        QVERIFY(manager.zoomIn());
        QVERIFY(manager.zoomIn()); // 120 %
        // Attached after the steps, so the one signal counted belongs to apply().
        QSignalSpy spy(&manager, &UiScaleManager::scaleChanged);
        manager.apply();

        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 120);
        QCOMPARE(QApplication::font().pointSizeF(), 12.0);
        // Brings this settings object up to date with what apply() has stored before the value is
        // read.
        scaleScope()->sync();
        QCOMPARE(scaleScope()->value("app/uiScalePercent").toInt(), 120);
        // Uses the theme's current dark flag, so the comparison holds in either mode. The input is
        // the unscaled sheet; scaling twice would take 12px to 14px and then to 17px.
        const QString expected = UiScaleManager::scaleStyleSheet(
            ThemeManager::buildStyleSheet(ThemeManager::instance()->isDark()), 120);
        QCOMPARE(qApp->styleSheet(), expected);
        // The comparison above uses scaleStyleSheet() on the expected side too, so this pins one
        // concrete result: 12 * 1.2 = 14.4, rounded to 14.
        QVERIFY(qApp->styleSheet().contains(QLatin1String("font-size: 14px;"))); // 12px at 120 %
    }
};

QUELMONT_TEST_MAIN(TestUiScaleManager)
#include "TestUiScaleManager.moc"
