#pragma once

#include "documents/currencyformat.h"
#include "model/documents.h"
#include "model/invoiceaccount.h"
#include "model/invoicevat.h"
#include "model/modeldata.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

class DataStore;
struct Booking;
struct Guest;

// The blocks every business document is built from: the invoice viewer's
// page and the invoice template, offers, confirmations and reminder
// letters. Each block is written here once, so the documents cannot tell
// the guest different things. Every value from a record or a setting is
// escaped here.
namespace DocumentParts {

// ---- The page ----

// One group of the house's settings; empty without a store.
QVariantMap settingsGroup(const DataStore *store, ModelData::SettingsGroup which);

// The type the print settings ask for: the body size (11 pt unless set),
// the small size two points below it but 8 at the least, the face and the
// page's margin in px.
struct PrintType {
    explicit PrintType(const QVariantMap &printSettings);

    // The body rule: that face, size and margin, the line height given.
    QString bodyCss(const QString &lineHeight, const QString &text, const QString &background) const;

    int size;
    int small;
    QString family;
    int margin;
};

// ---- Numbers and dates on paper ----

QString day(const QDate &date);
QString day(const QDateTime &dateTime);
// 7 -> "7 %", 5.5 -> "5,5 %".
QString rate(double percent);
// Zip and city with one blank between them when both are there.
QString postalLine(const QString &zip, const QString &city);

// Amounts as the house's currency settings write them ("1.249,50 €");
// with a currency code of its own (an invoice in CHF) that currency's sign.
class Amounts
{
public:
    explicit Amounts(const DataStore *store, const QString &currencyCode = QString());
    QString operator()(double euros) const;

private:
    CurrencyFormat m_format;
    QString m_code;
};

// ---- Letter head, recipient and greeting ----

// The logo of the print settings as an inline PNG, or empty when it is
// switched off or does not load.
QString logo(const QVariantMap &printSettings);
// The sender's lines (company, street, town, a country other than
// Germany by its German name, phone, e-mail, web), each ended by "<br>";
// the tax ids only when asked.
QString senderLines(const QVariantMap &senderSettings, bool withTaxId);
// "<div class='sender-address'>" around the lines, or empty without any.
QString senderBlock(const QVariantMap &senderSettings, bool withTaxId);
// "Steuernummer: ...<br>" and "USt-IdNr.: ...<br>" for those that are set.
QString taxIdLines(const QVariantMap &senderSettings);
// The code of the house's country from the sender settings; a house that
// names none is in Germany.
QString houseCountry(const QVariantMap &senderSettings);
QString houseCountry(const DataStore *store);
// The country line of an address: none for the house's own country or
// none given, else the country's German name.
QString countryLine(const QString &country, const QString &houseCountry);
// Company, name, streets, town and the country line, each ended by "<br>".
QString guestLines(const Guest &guest, const QString &houseCountry);
// The name and address stored with the document (line breaks kept, its
// closing country line as countryLine has it), else the guest's lines,
// else empty.
QString recipientLines(const QString &name, const QString &address, const Guest *guest,
                       const QString &houseCountry);
// "<p>...</p>" around the lines, or empty without any.
QString linesParagraph(const QString &lines);
// "<div class='address'><p>...</p></div>"; empty inside without lines.
QString addressBlock(const QString &lines);
// "<div class='salutation'><p>...</p></div>" of a plain greeting text.
QString salutation(const QString &greeting);
// The salutation of an invoice: the one typed for it, else `otherwise`.
QString invoiceSalutation(const Invoice &invoice, const QString &otherwise);
// The closing text below an invoice's payment request: the one typed for
// it, else `otherwise`, as a paragraph; empty when both are.
QString invoiceClosing(const Invoice &invoice, const QString &otherwise);

// The stored notes of a letter made in the offer window: salutation,
// introduction, down-payment text and closing text, joined by blank
// lines. The first two go before the table, the rest after it, as a
// letter reads; notes without a blank line all go after the table.
struct LetterTexts {
    QString beforeTable;
    QString afterTable;
};
LetterTexts splitNotes(const QString &notes);

// ---- Offers and confirmations ----

// The six-column table of letter lines: its head, one line (description
// as HTML) and the total row that closes it.
// The style rules of a six-column lines table of that class: its frame, head
// and cells (padded top and bottom as given, in px) and the column widths.
QString linesTableCss(const QString &tableClass, int fontPoints, const QString &rule, const QString &lightRule,
                      int headPadding, int cellPadding);
QString letterTableHead();
QString letterRow(const QString &descriptionHtml, int people, const QString &quantity, double unitPrice, double rate,
                  double total, const Amounts &money);
QString letterTableEnd(double total, const Amounts &money);

// ---- The invoice ----

// What an invoice states about itself beside the address.
struct InvoiceInfo {
    QString numberLabel; // "Rechnungsnummer:" or a design's "RE-Nr.:"
    QString number;      // left out when empty
    QDate issued;        // left out when invalid
    QDate periodFrom, periodTo;
    QVariantMap sender; // tax ids to state here, when the sender lines do not
};
QString invoiceInfo(const InvoiceInfo &info);

// The lines an invoice bills: its own, else (not for a down payment) the
// booking's stay and services.
QList<InvoicePosition> invoiceLines(const DataStore *store, const Invoice &invoice, const Booking *booking);
// The lines the VAT is taken from: the billed lines (a down payment that
// lists the stay with its own total shares that total out), for a down
// payment without lines its total at the stay's rate.
QList<InvoicePosition> vatLines(const Invoice &invoice, const QList<InvoicePosition> &lines, const Booking *booking);
// The gross of the stay a down payment is drawn from: the booking (or its
// group) with its extras, else the invoice's own total.
double stayGross(const DataStore *store, const Booking *booking, const Invoice &invoice);
// First arrival to last departure of the billed stays (the booking and its
// group), else the span of the lines' dates.
QPair<QDate, QDate> stayPeriod(const DataStore *store, const Booking *booking,
                               const QList<InvoicePosition> &lines);

// The six-column lines table without its closing rows: head and one row
// per line with its people, dates and price per night.
QString linesTable(const QList<InvoicePosition> &lines, const Amounts &money);
// A closing row of the lines table; a strong one is the one to pay.
QString linesTotalRow(const QString &label, double euros, const Amounts &money, bool strong);
QString linesTableEnd();
// The lines table of an invoice with its closing rows: the sum, or for a
// down payment the price of the services and the share to pay.
QString invoiceLinesTable(const Invoice &invoice, const QList<InvoicePosition> &lines, const Amounts &money);

// Net, VAT and gross per rate as a small table, one row a rate; empty
// when no line carries VAT.
QString vatTable(const QList<InvoiceVat::RateShare> &shares, const Amounts &money);

// A down payment invoice: its share of the stay, billed per rate.
QString downPaymentTable(const Invoice &invoice, double stayGross, const QList<InvoiceVat::RateShare> &shares,
                         const Amounts &money);

// The invoice's account in the store, its booking's payments counted
// toward it; without a store the invoice alone. What every document says
// about paid and open comes from here.
InvoiceAccount accountOf(const DataStore *store, const Invoice &invoice);

// Total, paid and still to pay where a payment is recorded (on the invoice
// or its booking), and what the guest is asked to transfer by when: only
// the open rest, to the account below only when the account is printed.
// Without a due date the terms text stands instead. A paid invoice says
// so; a cancelled one asks for nothing.
QString paymentRequest(const InvoiceAccount &account, const Amounts &money, bool withAccount,
                       const QString &termsText = QString());
// The account of the invoice settings when it is to be shown, else empty.
QString bankText(const QVariantMap &invoiceSettings);
// "<div class='footer bank-details'>" with the account, or empty.
QString bankDetails(const QString &bankText);
// The payment request, what follows it and the account in the one table
// row the printer never cuts between two pages.
QString paymentBlock(const QString &requestHtml, const QString &bankHtml);

} // namespace DocumentParts
