/*
 * Drives AddressFormatPage through its widgets and checks which country entries it shows and which
 * it hands back as edits. Page fills a DataStore, loads the page from it and looks up the country
 * list, the template field and the order box. The tests then select countries, type templates and
 * switch the order, and compare the widgets, the edited signal and takeEdits() with the expected
 * values.
 */
#include "model/datastore.h"
#include "settings_ui/addressformatpage.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The widget pointers belong to the page and are valid while it lives. The store is declared
// before the page, so it is destroyed after it and the page's pointer to it never dangles.
struct Page {
    explicit Page(const QVariantMap &stored = {})
    {
        store.setSettings(ModelData::AddressFormatSettings, stored);
        page = std::make_unique<AddressFormatPage>(&store);
        page->load();
        page->show();
        countries = page->findChild<QListWidget *>(QStringLiteral("addressCountries"));
        templateEdit = page->findChild<QLineEdit *>(QStringLiteral("template"));
        order = page->findChild<QComboBox *>(QStringLiteral("zip_before_city"));
    }
    // Selects the country by the code held in the item's user role, not by its visible name. An
    // unknown code leaves the current row as it is.
    void choose(const QString &code)
    {
        for (int row = 0; row < countries->count(); ++row) {
            if (countries->item(row)->data(Qt::UserRole).toString() == code)
                countries->setCurrentRow(row);
        }
    }
    // Selecting the old text first makes the typed keys replace it, and Return finishes the input.
    // An empty text sends no keys and so would leave the old template standing.
    void type(const QString &text)
    {
        templateEdit->selectAll();
        QTest::keyClicks(templateEdit, text);
        QTest::keyClick(templateEdit, Qt::Key_Return);
    }

    DataStore store;
    std::unique_ptr<AddressFormatPage> page;
    QListWidget *countries = nullptr;
    QLineEdit *templateEdit = nullptr;
    QComboBox *order = nullptr;
};

QVariantMap entry(const QString &text, bool zipFirst)
{
    return {{QStringLiteral("template"), text}, {QStringLiteral("zip_before_city"), zipFirst}};
}

} // namespace

class TestAddressFormatPage : public QObject
{
    Q_OBJECT

private slots:
    void showsEachCountrysEntryWithoutEditing();
    void editsStayWithTheirCountry();
    void entryThatIsNoMapIsReplacedOnlyWhenEdited();
};

void TestAddressFormatPage::showsEachCountrysEntryWithoutEditing()
{
    // FR is stored but is not among the four countries offered, so the list below must not show
    // it.
    Page p({{QStringLiteral("AT"), entry(QStringLiteral("{name}"), false)},
            {QStringLiteral("FR"), entry(QStringLiteral("{city}"), true)}});
    QStringList shown;
    for (int row = 0; row < p.countries->count(); ++row)
        shown << p.countries->item(row)->text() + QLatin1Char('=') + p.countries->item(row)->data(Qt::UserRole).toString();
    QCOMPARE(shown, (QStringList{"Deutschland=DE", "Österreich=AT", "Schweiz=CH", "International=INT"}));
    QCOMPARE(p.countries->currentRow(), 0);
    // DE has no stored entry: the field stays empty, and the default template appears just as a
    // placeholder.
    QCOMPARE(p.templateEdit->text(), QString());
    QCOMPARE(p.templateEdit->placeholderText(), QStringLiteral("{name}\n{street}\n{zip} {city}\n{country}"));
    QCOMPARE(p.order->currentText(), QStringLiteral("PLZ vor Ort"));

    QSignalSpy edited(p.page.get(), &SettingsPage::edited);
    p.choose(QStringLiteral("AT"));
    QCOMPARE(p.templateEdit->text(), QStringLiteral("{name}"));
    QCOMPARE(p.order->currentText(), QStringLiteral("Ort vor PLZ"));
    p.choose(QStringLiteral("CH"));
    // CH has no entry either, so the order must return to index 0 and not keep the "Ort vor PLZ"
    // just shown for AT.
    QCOMPARE(p.order->currentIndex(), 0);
    QCOMPARE(edited.count(), 0);
    QVERIFY(!p.page->hasEdits());
}

void TestAddressFormatPage::editsStayWithTheirCountry()
{
    Page p({{QStringLiteral("FR"), entry(QStringLiteral("{city}"), true)}});
    QSignalSpy edited(p.page.get(), &SettingsPage::edited);
    p.type(QStringLiteral("{name}, {city}"));
    p.choose(QStringLiteral("AT"));
    QCOMPARE(p.templateEdit->text(), QString());
    p.order->setCurrentIndex(1);
    // Back on DE, its edit is still there.
    p.choose(QStringLiteral("DE"));
    QCOMPARE(p.templateEdit->text(), QStringLiteral("{name}, {city}"));
    // One signal for the typed template and one for the order box. Choosing AT and then DE refills
    // the widgets but must not count as editing.
    QCOMPARE(edited.count(), 2);

    // Each edited country comes back as a whole entry, with the untouched half filled in: DE gets
    // zip first as true, AT an empty template. FR was not edited and is left out.
    QCOMPARE(p.page->takeEdits(), (QVariantMap{{QStringLiteral("DE"), entry(QStringLiteral("{name}, {city}"), true)},
                                               {QStringLiteral("AT"), entry(QString(), false)}}));
    // Taking the edits also clears them.
    QVERIFY(!p.page->hasEdits());
}

void TestAddressFormatPage::entryThatIsNoMapIsReplacedOnlyWhenEdited()
{
    // A text is stored where a map is expected. The page shows it like a missing entry, and the
    // text is replaced once the order is changed.
    Page p({{QStringLiteral("DE"), QStringLiteral("keine Vorlage")}});
    QCOMPARE(p.templateEdit->text(), QString());
    QCOMPARE(p.order->currentIndex(), 0);
    QVERIFY(!p.page->hasEdits());
    p.order->setCurrentIndex(1);
    QCOMPARE(p.page->takeEdits(), (QVariantMap{{QStringLiteral("DE"), entry(QString(), false)}}));
}

QUELMONT_TEST_MAIN(TestAddressFormatPage)
#include "TestAddressFormatPage.moc"
