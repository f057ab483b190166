/*
 * Builds the look of a document template from the store. fromStore picks a design, has fromDesign
 * copy it into a new StyleDefaults, and then adds the sender block, which comes from the sender
 * settings and not from the design. The result is a value of its own, so later changes to the
 * design do not reach a style already built.
 */
#include "documents/styledefaults.h"

#include "documents/documentparts.h"
#include "model/datastore.h"
#include "model/documentdesign.h"
#include "model/referencedata.h"


StyleDefaults StyleDefaults::fromDesign(const DocumentDesign &d)
{
    // The copy has no conditions: an empty text or a zero in the design replaces the default of
    // the struct. A field not listed here keeps that default.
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
    // An id that is 0, negative or unknown ends at the default design, which may be missing too.
    const DocumentDesign *design = designId > 0 ? reference.documentTemplateById(designId) : nullptr;
    if (!design)
        design = reference.defaultDocumentTemplate();
    // Without any design a document still names its sender.
    StyleDefaults style = design ? fromDesign(*design) : StyleDefaults();
    // Set last, since fromDesign returns a whole new object.
    style.senderBlock = DocumentParts::senderLines(store->settings(ModelData::SenderSettings), false);
    return style;
}

