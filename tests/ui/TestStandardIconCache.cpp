// The standard icons come from the cache as the style makes them, once
// each, also beneath the application's style sheet.

#include "support/testmain.h"

#include "ui/standardiconcache.h"
#include "ui/thememanager.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTest>

namespace {

// Drawn at one size and turned into one format, because images of different formats do not compare
// equal even when they look the same.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestStandardIconCache : public QObject
{
    Q_OBJECT

private slots:
    // Switches the standard paths to their test locations before a test can read or write there.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void iconsAsTheStyleMakesThem_data();
    void iconsAsTheStyleMakesThem();
    void buttonBoxesGetTheKeptIcons();
};

void TestStandardIconCache::iconsAsTheStyleMakesThem_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("save") << int(QStyle::SP_DialogSaveButton) << false;
    QTest::newRow("cancel") << int(QStyle::SP_DialogCancelButton) << false;
    QTest::newRow("warning") << int(QStyle::SP_MessageBoxWarning) << false;
    QTest::newRow("back, left to right") << int(QStyle::SP_ArrowBack) << false;
    QTest::newRow("back, right to left") << int(QStyle::SP_ArrowBack) << true;
}

// Compares the cache with a second, uncached Fusion style: the pictures must match, and asking
// twice must give the same icon.
void TestStandardIconCache::iconsAsTheStyleMakesThem()
{
    QFETCH(int, icon);
    QFETCH(bool, rightToLeft);
    const auto kind = QStyle::StandardPixmap(icon);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    StandardIconCache cache(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget widget;
    // The direction is set for the whole application, so it is put back before the first check: a
    // failing check leaves the function at once and would pass right-to-left on to later rows.
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    if (rightToLeft)
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    widget.setLayoutDirection(QGuiApplication::layoutDirection());

    const QIcon kept = cache.standardIcon(kind, nullptr, &widget);
    const QIcon made = plain->standardIcon(kind, nullptr, &widget);
    const QIcon again = cache.standardIcon(kind, nullptr, &widget);
    QGuiApplication::setLayoutDirection(before);

    QVERIFY(!kept.isNull());
    QCOMPARE(picture(kept), picture(made));
    // Equal cache keys mean the very same icon data, not merely an equal picture made a second
    // time.
    QCOMPARE(again.cacheKey(), kept.cacheKey());
    if (kind == QStyle::SP_ArrowBack) {
        // The other direction is kept apart: it points the other way.
        const QIcon other = cache.standardIcon(kind, nullptr, nullptr);
        // Without a widget the application's direction counts, which is left-to-right again by
        // now. In the right-to-left row the two arrows must therefore differ; in the other row
        // they must be equal.
        QCOMPARE(picture(other) == picture(kept), !rightToLeft);
    }
}

void TestStandardIconCache::buttonBoxesGetTheKeptIcons()
{
    // As the program starts: its style, then the theme's sheet, twice.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Setting the current theme again does nothing, so asking for both applies a sheet at least
    // once, whichever theme was stored.
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    ThemeManager::instance()->setTheme(ThemeManager::Dark);

    const QIcon first = QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton);
    QCOMPARE(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton).cacheKey(), first.cacheKey());
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    const QIcon shown = buttons.button(QDialogButtonBox::Save)->icon();
    // Whether dialog buttons carry icons is up to the style, so the button's icon is compared only
    // where they do.
    if (QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, &buttons))
        QCOMPARE(shown.cacheKey(), first.cacheKey());
    QCOMPARE(picture(first), picture(std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))
                                          ->standardIcon(QStyle::SP_DialogSaveButton)));
}

QUELMONT_TEST_MAIN(TestStandardIconCache)
#include "TestStandardIconCache.moc"
