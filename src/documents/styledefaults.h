#pragma once

#include <QString>

class DataStore;
struct DocumentDesign;

// The look a document template carries: copied from one document design,
// plus the company's sender block. Fields marked "carried" are kept for
// the templates but not used by the page frame.
struct StyleDefaults {
    QString logoPath;
    int logoWidth = 80;
    int logoHeight = 40;
    QString logoAlign = QStringLiteral("left");
    QString primaryColor = QStringLiteral("#2C5282");
    QString secondaryColor = QStringLiteral("#4A5568");
    QString textColor = QStringLiteral("#1A202C");
    QString backgroundColor = QStringLiteral("#FFFFFF");
    QString fontFamily = QStringLiteral("Arial");
    int fontSizeBody = 11;
    int fontSizeHeader = 14;
    int fontSizeSubheader = 12; // carried
    bool useSerifFont = false;  // carried
    int marginTop = 20;         // carried
    int marginBottom = 20;      // carried
    int marginLeft = 25;        // page padding in pixels
    int marginRight = 20;       // carried
    bool showHeader = true;
    int headerHeight = 30; // carried
    QString headerLine1;
    QString headerLine2;
    QString headerLine3;
    bool headerShowLogo = true;
    bool headerShowContact = true; // carried
    bool showFooter = true;
    int footerHeight = 15; // carried
    QString footerText;
    bool footerShowPageNumbers = true;
    bool footerShowDate = false;
    int addressBlockTop = 50;                  // carried
    int addressBlockLeft = 25;                 // carried
    bool addressBlockShowReturnAddress = true; // carried
    QString returnAddress;                     // carried
    QString numberPrefix = QStringLiteral("RE-");
    // Ready HTML built from the sender settings; every value in it is
    // already escaped.
    QString senderBlock;

    // Every field of the design except its prefixes of other document
    // kinds; the invoice prefix becomes numberPrefix. No sender block.
    static StyleDefaults fromDesign(const DocumentDesign &design);

    // The design with that id (when above 0 and present), else the store's
    // default design, else the defaults, with the sender block of the
    // sender settings. No store: the defaults, without a sender block.
    static StyleDefaults fromStore(const DataStore *store, int designId);
};
