/*
 * Follows the print settings from the store into the page's controls and back out again. A table
 * of cases loads the page on a bare store and compares one control per case, covering defaults,
 * limits and unknown values. The other two tests use the open settings window, where edits pass
 * through the delayed apply into the print group, the data file and finally a document printer.
 * Browsing for the logo is answered by a replaced file prompt.
 */
#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "documents/documentprinter.h"
#include "settings_ui/printpage.h"
#include "ui/promptanswers.h"

#include <QGroupBox>
#include <QTest>

class TestPrintPage : public QObject
{
    Q_OBJECT

private slots:
    void showsStoredValues_data();
    void showsStoredValues();
    void editsReachTheGroupAndThePrinter();
    void browseFillsTheLogoPath();
};

void TestPrintPage::showsStoredValues_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("shown");
    // The rows with an empty map pin the values shown while the key is absent.
    QTest::newRow("no letterhead") << QVariantMap() << "letterhead" << QVariant(QString());
    QTest::newRow("Arial") << QVariantMap() << "font_family" << QVariant(QStringLiteral("Arial"));
    QTest::newRow("11 pt") << QVariantMap() << "font_size" << QVariant(11);
    QTest::newRow("15 mm") << QVariantMap() << "margin" << QVariant(15);
    QTest::newRow("logo off") << QVariantMap() << "show_logo" << QVariant(false);
    QTest::newRow("A4") << QVariantMap() << "paper_size" << QVariant(QStringLiteral("A4 (210 × 297 mm)"));
    QTest::newRow("footer") << QVariantMap{{"footer", "Seite {page} von {total}"}} << "footer"
                            << QVariant(QStringLiteral("Seite {page} von {total}"));
    // Numbers outside a control's range are shown at the nearest limit: margin 60 becomes 50 and 0
    // becomes 5, font size 20 becomes 16.
    QTest::newRow("margin 60") << QVariantMap{{"margin", 60}} << "margin" << QVariant(50);
    QTest::newRow("margin 0") << QVariantMap{{"margin", 0}} << "margin" << QVariant(5);
    QTest::newRow("font size 20") << QVariantMap{{"font_size", 20}} << "font_size" << QVariant(16);
    QTest::newRow("Georgia") << QVariantMap{{"font_family", "Georgia"}} << "font_family"
                             << QVariant(QStringLiteral("Georgia"));
    QTest::newRow("unknown font") << QVariantMap{{"font_family", "Comic Sans"}} << "font_family"
                                  << QVariant(QStringLiteral("Arial"));
    // The group holds the short name, while the control shows it together with the measurements.
    QTest::newRow("Letter") << QVariantMap{{"paper_size", "Letter"}} << "paper_size"
                            << QVariant(QStringLiteral("Letter (216 × 279 mm)"));
    // Paper names are matched by exact case, so "a5" is not taken for "A5" and the default A4 is
    // shown.
    QTest::newRow("lower-case paper") << QVariantMap{{"paper_size", "a5"}} << "paper_size"
                                      << QVariant(QStringLiteral("A4 (210 × 297 mm)"));
    QTest::newRow("logo on") << QVariantMap{{"show_logo", true}} << "show_logo" << QVariant(true);
}

void TestPrintPage::showsStoredValues()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, key);
    QFETCH(QVariant, shown);
    DataStore store;
    store.setSettings(ModelData::PrintSettings, stored);
    PrintPage page(&store);
    page.load();
    QCOMPARE(shownValue(page.findChild<QWidget *>(key)), shown);
    // A limited or replaced value is only shown. Margin 60 appears as 50 but must leave no edit
    // that would be written back.
    QVERIFY(!page.hasEdits());
}

void TestPrintPage::editsReachTheGroupAndThePrinter()
{
    SettingsFixture f;
    f.open();
    SettingsPage *page = f.choose("Drucken/PDF");
    QVERIFY(page);
    // Escaped, the title shows its "&" instead of taking it for a shortcut.
    QCOMPARE(page->findChildren<QGroupBox *>().value(0)->title(), QStringLiteral("Briefkopf && Fußzeile"));
    // A control's object name is its settings key, so the key is enough to find it.
    auto control = [page](const char *key) { return page->findChild<QWidget *>(QString::fromLatin1(key)); };
    userSets(control("letterhead"), QStringLiteral("Pension Gärtner · Seeweg 3 · 6020 Innsbruck"));
    userSets(control("font_family"), QStringLiteral("Verdana"));
    userSets(control("font_size"), 12);
    userSets(control("margin"), 25);
    userSets(control("show_logo"), true);
    userSets(control("paper_size"), QStringLiteral("A5 (148 × 210 mm)"));
    // Both conditions are needed: a write has happened and no edit is left over. How many writes
    // the six edits take does not matter here.
    QTRY_VERIFY_WITH_TIMEOUT(f.writes >= 1 && !f.window->isDirty(), 2000);

    const QVariantMap stored = f.store.settings(ModelData::PrintSettings);
    // Comparing the whole map also shows that untouched keys, such as footer and logo_path, are
    // not stored along with the edited ones.
    QCOMPARE(stored, (QVariantMap{{"letterhead", QStringLiteral("Pension Gärtner · Seeweg 3 · 6020 Innsbruck")},
                                  {"font_family", QStringLiteral("Verdana")},
                                  {"font_size", 12},
                                  {"margin", 25},
                                  {"show_logo", true},
                                  {"paper_size", QStringLiteral("A5")}}));
    // Checked in the raw bytes, so that the short name is what the file holds and not the text
    // shown in the combo.
    QVERIFY(f.fileBytes().contains("\"paper_size\": \"A5\""));
    // The document printer takes what the page stored.
    const DocumentPrinter printer(&f.store);
    // The one stored margin applies to all four sides.
    QCOMPARE(printer.margins(), QMarginsF(25, 25, 25, 25));
    QCOMPARE(printer.pageSize(), QPageSize::A5);
}

void TestPrintPage::browseFillsTheLogoPath()
{
    SettingsFixture f;
    f.open();
    SettingsPage *page = f.choose("Drucken/PDF");
    QString answer;
    QString asked;
    // Set before the first click, so that no real file dialog opens. The strings are captured by
    // reference: answer can change between the clicks, and asked records what the page requested.
    PromptAnswers::attach(f.window.get())->openFile = [&](QWidget *, const QString &title, const QString &,
                                                          const QString &filter) {
        asked = title + QLatin1Char('|') + filter;
        return answer;
    };
    QPushButton *browse = buttonWithText(page, QStringLiteral("Durchsuchen..."));
    // answer is still null, which is what QFileDialog returns when it is dismissed. The page must
    // then keep its path and report no edit.
    browse->click();
    QCOMPARE(asked, QStringLiteral("Logo auswählen|Bilder (*.png *.jpg *.jpeg *.svg)"));
    QVERIFY(!page->hasEdits());

    // Only the path is built and no file is created, so this covers the way of the path into the
    // field, not the loading of a picture.
    answer = f.dir.filePath(QStringLiteral("logo.png"));
    browse->click();
    QCOMPARE(shownValue(page->findChild<QWidget *>(QStringLiteral("logo_path"))), QVariant(answer));
    // A path filled in by the button has to count as an edit like a typed one and reach the store
    // with the delayed apply.
    QTRY_COMPARE_WITH_TIMEOUT(f.store.settings(ModelData::PrintSettings).value(QStringLiteral("logo_path")),
                              QVariant(answer), 2000);
}

QUELMONT_TEST_MAIN(TestPrintPage)
#include "TestPrintPage.moc"
