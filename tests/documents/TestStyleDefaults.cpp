/*
 * Checks how a document's style is put together: style fields are copied from a design, and a
 * sender block is built from the sender settings. Several cases fill a DataStore, ask
 * StyleDefaults::fromStore for a design id and read one field back. The id is looked up first,
 * then a design marked default, then the first in the list; with no design the built-in values
 * remain. The sender block does not depend on that choice, so it is tested with and without a
 * design.
 */
#include "documents/styledefaults.h"
#include "fixtures/fullrecords.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QTest>

// The style a document takes from a design and the sender settings.
class TestStyleDefaults : public QObject
{
    Q_OBJECT

private slots:
    void fromDesignCopiesEveryStyleField();
    void noStoreOrNoDesignGivesDefaults();
    void designChoice();
    void senderBlock_data();
    void senderBlock();
};

// A style field that is copied needs its own comparison here and a fixture value that differs from
// the default; otherwise an uncopied field could still compare equal.
void TestStyleDefaults::fromDesignCopiesEveryStyleField()
{
    const DocumentDesign d = Fixtures::fullDocumentDesign();
    const StyleDefaults s = StyleDefaults::fromDesign(d);
    QCOMPARE(s.logoPath, d.logo_path);
    QCOMPARE(s.logoWidth, d.logo_width);
    QCOMPARE(s.logoHeight, d.logo_height);
    QCOMPARE(s.logoAlign, d.logo_align);
    QCOMPARE(s.primaryColor, d.primary_color);
    QCOMPARE(s.secondaryColor, d.secondary_color);
    QCOMPARE(s.textColor, d.text_color);
    QCOMPARE(s.backgroundColor, d.background_color);
    QCOMPARE(s.fontFamily, d.font_family);
    QCOMPARE(s.fontSizeBody, d.font_size_body);
    QCOMPARE(s.fontSizeHeader, d.font_size_header);
    QCOMPARE(s.fontSizeSubheader, d.font_size_subheader);
    QCOMPARE(s.useSerifFont, d.use_serif_font);
    QCOMPARE(s.marginTop, d.margin_top);
    QCOMPARE(s.marginBottom, d.margin_bottom);
    QCOMPARE(s.marginLeft, d.margin_left);
    QCOMPARE(s.marginRight, d.margin_right);
    QCOMPARE(s.showHeader, d.show_header);
    QCOMPARE(s.headerHeight, d.header_height);
    QCOMPARE(s.headerLine1, d.header_line1);
    QCOMPARE(s.headerLine2, d.header_line2);
    QCOMPARE(s.headerLine3, d.header_line3);
    QCOMPARE(s.headerShowLogo, d.header_show_logo);
    QCOMPARE(s.headerShowContact, d.header_show_contact);
    QCOMPARE(s.showFooter, d.show_footer);
    QCOMPARE(s.footerHeight, d.footer_height);
    QCOMPARE(s.footerText, d.footer_text);
    QCOMPARE(s.footerShowPageNumbers, d.footer_show_page_numbers);
    QCOMPARE(s.footerShowDate, d.footer_show_date);
    QCOMPARE(s.addressBlockTop, d.address_block_top);
    QCOMPARE(s.addressBlockLeft, d.address_block_left);
    QCOMPARE(s.addressBlockShowReturnAddress, d.address_block_show_return_address);
    QCOMPARE(s.returnAddress, d.return_address);
    QCOMPARE(s.numberPrefix, d.invoice_prefix);
    // A design carries no sender, so the block stays empty here; fromStore fills it from the
    // settings.
    QVERIFY(s.senderBlock.isEmpty());
}

void TestStyleDefaults::noStoreOrNoDesignGivesDefaults()
{
    const StyleDefaults defaults;
    // Literal values pin the built-in style, which the later comparisons against defaults could
    // not do.
    QCOMPARE(defaults.primaryColor, QStringLiteral("#2C5282"));
    QCOMPARE(defaults.logoWidth, 80);
    QCOMPARE(defaults.numberPrefix, QStringLiteral("RE-"));

    QCOMPARE(StyleDefaults::fromStore(nullptr, 0).fontFamily, defaults.fontFamily);
    DataStore store;
    store.setSettings(ModelData::SenderSettings, {{"company", "Pension Seeblick"}});
    const StyleDefaults withoutDesign = StyleDefaults::fromStore(&store, 5);
    QCOMPARE(withoutDesign.fontFamily, defaults.fontFamily);
    // Without a design a document still names its sender.
    QCOMPARE(withoutDesign.senderBlock, QStringLiteral("Pension Seeblick<br>"));
}

namespace {

// The font family serves as the design's label: reading fontFamily from the result tells which
// design was chosen.
DocumentDesign design(int id, const char *font, bool isDefault, bool isActive = true)
{
    DocumentDesign d;
    d.id = id;
    d.font_family = QLatin1String(font);
    d.is_default = isDefault;
    d.is_active = isActive;
    return d;
}

} // namespace

void TestStyleDefaults::designChoice()
{
    // Two designs marked default: the first of them in list order, even
    // when it is not active.
    DataStore store;
    ModelData data;
    data.document_defaults = {design(3, "Drei", false), design(4, "Vier", true, false), design(5, "Fuenf", true)};
    store.replaceContent(std::move(data));
    // Id 3 exists, so it wins over the designs marked default. Ids 0 and 9999 match nothing and
    // fall to design 4, which stands before design 5.
    QCOMPARE(StyleDefaults::fromStore(&store, 3).fontFamily, QStringLiteral("Drei"));
    QCOMPARE(StyleDefaults::fromStore(&store, 0).fontFamily, QStringLiteral("Vier"));
    QCOMPARE(StyleDefaults::fromStore(&store, 9999).fontFamily, QStringLiteral("Vier"));

    // None marked: the first design.
    DataStore unmarked;
    ModelData plain;
    plain.document_defaults = {design(7, "Sieben", false), design(8, "Acht", false)};
    unmarked.replaceContent(std::move(plain));
    QCOMPARE(StyleDefaults::fromStore(&unmarked, -1).fontFamily, QStringLiteral("Sieben"));
}

void TestStyleDefaults::senderBlock_data()
{
    QTest::addColumn<QVariantMap>("sender");
    QTest::addColumn<QString>("block");
    // QVariantMap sorts by key, so the order of the lines comes from the code that builds the
    // block, not from the order written here.
    QTest::newRow("everything")
        << QVariantMap{{"company", "Pension Seeblick"}, {"street", "Uferweg 3"}, {"zip", "12345"},
                       {"city", "Seedorf"}, {"phone", "0123"}, {"email", "a@b.de"}, {"website", "seeblick.de"}}
        << QStringLiteral("Pension Seeblick<br>Uferweg 3<br>12345 Seedorf<br>Tel: 0123<br>E-Mail: a@b.de<br>"
                          "Web: seeblick.de<br>");
    // Postal code and town share a line. With one of them missing, the space between them goes
    // too.
    QTest::newRow("town without postal code") << QVariantMap{{"city", "Seedorf"}} << QStringLiteral("Seedorf<br>");
    QTest::newRow("postal code without town") << QVariantMap{{"zip", "12345"}} << QStringLiteral("12345<br>");
    // An absent setting adds neither its label nor a line break, so an empty map gives an empty
    // block.
    QTest::newRow("nothing") << QVariantMap() << QString();
    // Settings are outside input: their markup shows as text.
    QTest::newRow("markup escaped")
        << QVariantMap{{"company", "<img src=x> & Co"}, {"email", "\"x\"@y"}}
        << QStringLiteral("&lt;img src=x&gt; &amp; Co<br>E-Mail: &quot;x&quot;@y<br>");
}

void TestStyleDefaults::senderBlock()
{
    QFETCH(QVariantMap, sender);
    QFETCH(QString, block);
    DataStore store;
    DocumentDesign any;
    // With a single design in the store, id 0 leads to it whether by match or by fallback, and the
    // block must still come from the settings.
    store.reference().addDocumentTemplate(any);
    store.setSettings(ModelData::SenderSettings, sender);
    QCOMPARE(StyleDefaults::fromStore(&store, 0).senderBlock, block);
}

// The Q_OBJECT class is defined in this .cpp, so its moc output is included after it.
QUELMONT_TEST_GUILESS_MAIN(TestStyleDefaults)
#include "TestStyleDefaults.moc"
