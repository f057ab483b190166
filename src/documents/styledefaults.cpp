#include "documents/styledefaults.h"

#include "foundation/html.h"
#include "model/datastore.h"
#include "model/documentdesign.h"
#include "model/referencedata.h"

namespace {

// Company, street, postal code and town, then "Tel: ", "E-Mail: " and
// "Web: " lines, each value escaped and every line ended by "<br>".
QString senderBlockFromStore(const DataStore *store)
{
    const QVariantMap sender = store->settings(ModelData::SenderSettings);
    const auto text = [&sender](const char *key) { return sender.value(QLatin1String(key)).toString(); };
    const QString zip = text("zip");
    const QString city = text("city");

    QString block;
    const auto add = [&block](const QString &label, const QString &value) {
        if (!value.isEmpty())
            block += label + Html::escape(value) + QStringLiteral("<br>");
    };
    add(QString(), text("company"));
    add(QString(), text("street"));
    add(QString(), zip + (!zip.isEmpty() && !city.isEmpty() ? QStringLiteral(" ") : QString()) + city);
    add(QStringLiteral("Tel: "), text("phone"));
    add(QStringLiteral("E-Mail: "), text("email"));
    add(QStringLiteral("Web: "), text("website"));
    return block;
}

} // namespace

StyleDefaults StyleDefaults::fromDesign(const DocumentDesign &d)
{
    StyleDefaults s;
    s.logoPath = d.logo_path;
    s.logoWidth = d.logo_width;
    s.logoHeight = d.logo_height;
    s.logoAlign = d.logo_align;
    s.primaryColor = d.primary_color;
    s.secondaryColor = d.secondary_color;
    s.textColor = d.text_color;
    s.backgroundColor = d.background_color;
    s.fontFamily = d.font_family;
    s.fontSizeBody = d.font_size_body;
    s.fontSizeHeader = d.font_size_header;
    s.fontSizeSubheader = d.font_size_subheader;
    s.useSerifFont = d.use_serif_font;
    s.marginTop = d.margin_top;
    s.marginBottom = d.margin_bottom;
    s.marginLeft = d.margin_left;
    s.marginRight = d.margin_right;
    s.showHeader = d.show_header;
    s.headerHeight = d.header_height;
    s.headerLine1 = d.header_line1;
    s.headerLine2 = d.header_line2;
    s.headerLine3 = d.header_line3;
    s.headerShowLogo = d.header_show_logo;
    s.headerShowContact = d.header_show_contact;
    s.showFooter = d.show_footer;
    s.footerHeight = d.footer_height;
    s.footerText = d.footer_text;
    s.footerShowPageNumbers = d.footer_show_page_numbers;
    s.footerShowDate = d.footer_show_date;
    s.addressBlockTop = d.address_block_top;
    s.addressBlockLeft = d.address_block_left;
    s.addressBlockShowReturnAddress = d.address_block_show_return_address;
    s.returnAddress = d.return_address;
    s.numberPrefix = d.invoice_prefix;
    return s;
}

StyleDefaults StyleDefaults::fromStore(const DataStore *store, int designId)
{
    if (!store)
        return StyleDefaults();
    const ReferenceData &reference = store->reference();
    const DocumentDesign *design = designId > 0 ? reference.documentTemplateById(designId) : nullptr;
    if (!design)
        design = reference.defaultDocumentTemplate();
    if (!design)
        return StyleDefaults();
    StyleDefaults style = fromDesign(*design);
    style.senderBlock = senderBlockFromStore(store);
    return style;
}

