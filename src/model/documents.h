#pragma once

#include "model/fieldtable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Offers, invoices and confirmations with their lines. Money fields are
// cents and read/written in euros through the accessors. Field names
// match the data file; a field whose euro getter has the same name
// carries a suffix ("_cents", "_hundredths"), the data file still calls
// it "amount". Fields marked "memory only" are not kept in the data file.

// Line of an offer or a confirmation; the two differ only in the number
// of the document they belong to. The quantity is held in hundredths
// (2.5 -> 250).
struct DocumentLine {
    int id = 0;
    QString label;
    qint64 amount_hundredths = 0; // data file: "amount"
    qint64 unit_price = 0;
    double vat_rate = 0.0;
    qint64 total_amount = 0;
    int position_id = 0; // line id in a legacy document it came from
    int pos_number = 0;
    int booking_type = 0;
    int people_count = 0;
    QDate date_from;
    QDate date_to;
    bool print_line_bold = false;
    bool inclusive = false;
    QString room_name;

    double amount() const;
    void setAmount(double quantity);
    double unitPrice() const;
    void setUnitPrice(double euros);
    double totalAmount() const;
    void setTotalAmount(double euros);
};

struct OfferPosition : DocumentLine {
    QString offer_number;
};

struct ConfirmationPosition : DocumentLine {
    QString confirmation_number;
};

struct InvoicePosition {
    int id = 0;             // memory only
    QString invoice_number; // memory only
    QString label;
    int amount = 1; // whole units
    qint64 unit_price = 0;
    double vat_rate = 0.0;
    qint64 total_amount = 0;
    int position_id = 0;           // memory only
    int pos_number = 0;            // memory only
    int booking_type = 0;          // memory only
    int booking_type_id = 0;       // memory only
    int zl_row_id = 0;             // memory only
    int belongs_to_pos_number = 0; // memory only
    int people_count = 0;
    bool inclusive = false; // memory only
    bool flat_fee = false;  // memory only
    int account = 0;        // memory only
    int rentable_unit_id = 0; // memory only
    int object_id = 0;        // memory only
    QDate date_from;
    QDate date_to;
    qint64 original_price_for_price_label = 0; // memory only
    qint64 inclusive_unit_price = 0;           // memory only
    qint64 inclusive_total_price = 0;          // memory only
    bool item_print_line_bold = false;         // memory only

    InvoicePosition() = default;
    // A line from its parts. The quantity is cut toward zero; a unit price
    // of 0 or less is derived from the total (total / quantity, or the
    // total itself when the quantity is not above 0).
    InvoicePosition(const QString &label, double totalEuros, double vatRate, double quantity,
                    double unitPriceEuros = 0.0, int peopleCount = 0,
                    const QDate &dateFrom = QDate(), const QDate &dateTo = QDate());

    double unitPrice() const;
    void setUnitPrice(double euros);
    double totalAmount() const;
    void setTotalAmount(double euros);
    double originalPriceForPriceLabel() const;
    void setOriginalPriceForPriceLabel(double euros);
    double inclusiveUnitPrice() const;
    void setInclusiveUnitPrice(double euros);
    double inclusiveTotalPrice() const;
    void setInclusiveTotalPrice(double euros);
};

struct InvoicePayment {
    int id = 0;
    QString invoice_number;
    QDateTime payment_date;
    qint64 amount_cents = 0; // data file: "amount"
    int payment_method_id = 0;
    int financial_account = 0; // memory only
    QString notes;
    bool exported_for_bookkeeping = false; // memory only
    qint64 paid_overdue_fines = 0;         // memory only
    int dunning_account = 0;               // memory only
    int status = 1;                        // memory only

    double amount() const;
    void setAmount(double euros);
    double paidOverdueFines() const;
    void setPaidOverdueFines(double euros);
};

// What every document carries at its head. The number keeps a name of
// its own per kind ("offer_number", ...), so it stays with each document.
struct DocumentHeader {
    int id = 0;
    int booking_id = 0;
    QDateTime issue_date;
    qint64 total_amount = 0;
    QString currency_code = QStringLiteral("EUR");
    QString notes;
    QDateTime created_at;
    QString recipient_name;
    QString recipient_address;

    double totalAmount() const;
    void setTotalAmount(double euros);
};

// Offers and confirmations are letters: a status, the language and layout
// they are written in, and texts around the lines.
struct LetterHeader : DocumentHeader {
    int status = 0;
    QString correspondence_language;
    // Text key of a LetterLayout. A confirmation's is kept in the data file
    // as an offer's is: the confirmation viewer prints with it, and one
    // brought in from the older file must keep its layout after a reload.
    QString letter_layout_id;
    QString design;           // memory only
    QString begin_string;     // memory only
    QString end_string;       // memory only
};

struct Offer : LetterHeader {
    QString offer_number;
    QDateTime valid_until;
    bool is_accepted = false;
    QDateTime accepted_date;
    QList<OfferPosition> positions;
};

struct Confirmation : LetterHeader {
    QString confirmation_number;
    QList<ConfirmationPosition> positions;
};

struct Invoice : DocumentHeader {
    QString invoice_number;
    QDateTime due_date;
    qint64 paid_amount = 0;
    bool is_paid = false;
    QDateTime paid_date;
    bool is_down_payment = false;
    QDateTime storno_date; // valid = cancelled
    QString zq_key;        // key in a linked legacy data file
    QDateTime updated_at;  // memory only; stamped by the store
    int template_id = 0;
    int payment_method_id = 0;
    QList<InvoicePosition> positions;
    QList<InvoicePayment> payments;
    qint64 commission_amount = 0;
    qint64 dunning_fees = 0;
    QString language;
    int dunning_level = 0;
    QDateTime last_reminder_date;
    QList<QDateTime> reminder_history; // oldest first
    // The texts typed in the invoice window, printed above its lines and
    // below its totals; empty ones leave the template's.
    QString salutation;
    QString closing_text;

    double paidAmount() const;
    void setPaidAmount(double euros);
    double commissionAmount() const;
    void setCommissionAmount(double euros);
    double dunningFees() const;
    void setDunningFees(double euros);
};

// Offer and confirmation lines share one table; only the document number
// differs.
template<typename Line>
constexpr auto documentLineFields(std::string_view numberKey, QString Line::*number)
{
    return std::make_tuple(
        Fields::plain("id", &DocumentLine::id),
        Fields::plain(numberKey, number),
        Fields::plain("label", &DocumentLine::label),
        Fields::money("amount", &DocumentLine::amount_hundredths),
        Fields::money("unit_price", &DocumentLine::unit_price),
        Fields::plain("vat_rate", &DocumentLine::vat_rate),
        Fields::money("total_amount", &DocumentLine::total_amount),
        Fields::plain("position_id", &DocumentLine::position_id),
        Fields::plain("pos_number", &DocumentLine::pos_number),
        Fields::plain("booking_type", &DocumentLine::booking_type),
        Fields::plain("people_count", &DocumentLine::people_count),
        Fields::dateIfSet("date_from", &DocumentLine::date_from),
        Fields::dateIfSet("date_to", &DocumentLine::date_to),
        Fields::plain("print_line_bold", &DocumentLine::print_line_bold),
        Fields::plain("inclusive", &DocumentLine::inclusive),
        Fields::plain("room_name", &DocumentLine::room_name));
}

template<> struct FieldTable<OfferPosition> {
    static constexpr auto fields = documentLineFields("offer_number", &OfferPosition::offer_number);
};

template<> struct FieldTable<ConfirmationPosition> {
    static constexpr auto fields =
        documentLineFields("confirmation_number", &ConfirmationPosition::confirmation_number);
};

// The quantity is cut to whole units on reading, by hand.
template<> struct FieldTable<InvoicePosition> {
    static constexpr auto fields = std::make_tuple(
        Fields::memoryOnly(&InvoicePosition::id),
        Fields::memoryOnly(&InvoicePosition::invoice_number),
        Fields::plain("label", &InvoicePosition::label).rest("description"),
        Fields::byHand("amount", &InvoicePosition::amount).rest("quantity"),
        Fields::money("unit_price", &InvoicePosition::unit_price).rest("unit_price"),
        Fields::plain("vat_rate", &InvoicePosition::vat_rate),
        Fields::money("total_amount", &InvoicePosition::total_amount).rest("total"),
        Fields::memoryOnly(&InvoicePosition::position_id),
        Fields::memoryOnly(&InvoicePosition::pos_number),
        Fields::memoryOnly(&InvoicePosition::booking_type),
        Fields::memoryOnly(&InvoicePosition::booking_type_id),
        Fields::memoryOnly(&InvoicePosition::zl_row_id),
        Fields::memoryOnly(&InvoicePosition::belongs_to_pos_number),
        Fields::plain("people_count", &InvoicePosition::people_count),
        Fields::memoryOnly(&InvoicePosition::inclusive),
        Fields::memoryOnly(&InvoicePosition::flat_fee),
        Fields::memoryOnly(&InvoicePosition::account),
        Fields::memoryOnly(&InvoicePosition::rentable_unit_id),
        Fields::memoryOnly(&InvoicePosition::object_id),
        Fields::dateIfSet("date_from", &InvoicePosition::date_from),
        Fields::dateIfSet("date_to", &InvoicePosition::date_to),
        Fields::memoryOnly(&InvoicePosition::original_price_for_price_label),
        Fields::memoryOnly(&InvoicePosition::inclusive_unit_price),
        Fields::memoryOnly(&InvoicePosition::inclusive_total_price),
        Fields::memoryOnly(&InvoicePosition::item_print_line_bold));
};

template<> struct FieldTable<InvoicePayment> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &InvoicePayment::id),
        Fields::plain("invoice_number", &InvoicePayment::invoice_number),
        Fields::dateTime("payment_date", &InvoicePayment::payment_date).rest("date"),
        Fields::money("amount", &InvoicePayment::amount_cents).rest("amount"),
        Fields::plain("payment_method_id", &InvoicePayment::payment_method_id),
        Fields::memoryOnly(&InvoicePayment::financial_account),
        Fields::plain("notes", &InvoicePayment::notes),
        Fields::memoryOnly(&InvoicePayment::exported_for_bookkeeping),
        Fields::memoryOnly(&InvoicePayment::paid_overdue_fines),
        Fields::memoryOnly(&InvoicePayment::dunning_account),
        Fields::memoryOnly(&InvoicePayment::status));
};

template<> struct FieldTable<DocumentHeader> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &DocumentHeader::id),
        Fields::plain("booking_id", &DocumentHeader::booking_id),
        Fields::dateTime("issue_date", &DocumentHeader::issue_date),
        Fields::money("total_amount", &DocumentHeader::total_amount),
        Fields::textOrDefault("currency_code", &DocumentHeader::currency_code),
        Fields::plain("notes", &DocumentHeader::notes),
        Fields::dateTime("created_at", &DocumentHeader::created_at),
        Fields::plain("recipient_name", &DocumentHeader::recipient_name),
        Fields::plain("recipient_address", &DocumentHeader::recipient_address));
};

template<> struct FieldTable<LetterHeader> {
    static constexpr auto fields = std::tuple_cat(
        FieldTable<DocumentHeader>::fields,
        std::make_tuple(
            Fields::plain("status", &LetterHeader::status),
            Fields::plain("correspondence_language", &LetterHeader::correspondence_language),
            Fields::plain("letter_layout_id", &LetterHeader::letter_layout_id),
            Fields::memoryOnly(&LetterHeader::design),
            Fields::memoryOnly(&LetterHeader::begin_string),
            Fields::memoryOnly(&LetterHeader::end_string)));
};

template<> struct FieldTable<Offer> {
    static constexpr auto fields = std::tuple_cat(
        FieldTable<LetterHeader>::fields,
        std::make_tuple(
            Fields::plain("offer_number", &Offer::offer_number),
            Fields::dateTime("valid_until", &Offer::valid_until),
            Fields::plain("is_accepted", &Offer::is_accepted),
            Fields::dateTime("accepted_date", &Offer::accepted_date),
            Fields::byHand("positions", &Offer::positions)));
};

template<> struct FieldTable<Confirmation> {
    static constexpr auto fields = std::tuple_cat(
        FieldTable<LetterHeader>::fields,
        std::make_tuple(
            Fields::plain("confirmation_number", &Confirmation::confirmation_number),
            Fields::byHand("positions", &Confirmation::positions)));
};

// The lines, the payments and the reminders go by hand, and so does the
// older key a language may still come under. The header's members stand
// here again, as the SQLite table mixes them with the invoice's own.
template<> struct FieldTable<Invoice> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Invoice::id).sqlite(1).rest("id"),
        Fields::plain("booking_id", &Invoice::booking_id).sqlite(2).rest("booking_id"),
        Fields::dateTime("issue_date", &Invoice::issue_date).sqlite(4).rest("issue_date"),
        Fields::money("total_amount", &Invoice::total_amount).sqlite(6).rest("total_gross"),
        Fields::textOrDefault("currency_code", &Invoice::currency_code).sqlite(8).rest("currency_code"),
        Fields::plain("notes", &Invoice::notes).sqlite(14).rest("notes"),
        Fields::dateTime("created_at", &Invoice::created_at).sqlite(15).rest("created_at"),
        Fields::plain("recipient_name", &Invoice::recipient_name).sqlite(22),
        Fields::plain("recipient_address", &Invoice::recipient_address).sqlite(23),
        Fields::plain("invoice_number", &Invoice::invoice_number).sqlite(3).rest("invoice_number"),
        Fields::dateTime("due_date", &Invoice::due_date).sqlite(5).rest("due_date"),
        Fields::money("paid_amount", &Invoice::paid_amount).sqlite(7),
        Fields::plain("is_paid", &Invoice::is_paid).sqlite(9),
        Fields::dateTimeIfSet("paid_date", &Invoice::paid_date).sqlite(10),
        Fields::plain("is_down_payment", &Invoice::is_down_payment).sqlite(11),
        Fields::dateTimeIfSet("storno_date", &Invoice::storno_date).sqlite(12),
        Fields::textIfSet("zq_key", &Invoice::zq_key).sqlite(13),
        Fields::memoryOnly(&Invoice::updated_at), // in the REST form only when set, by hand
        Fields::plain("template_id", &Invoice::template_id).sqlite(16),
        Fields::plain("payment_method_id", &Invoice::payment_method_id).sqlite(17),
        Fields::byHand("positions", &Invoice::positions),
        Fields::byHand("payments", &Invoice::payments),
        Fields::money("commission_amount", &Invoice::commission_amount).sqlite(19),
        Fields::money("dunning_fees", &Invoice::dunning_fees).sqlite(20),
        Fields::plain("language", &Invoice::language).sqlite(21, "correspondence_language"),
        Fields::plain("dunning_level", &Invoice::dunning_level).sqlite(18),
        Fields::dateTimeIfSet("last_reminder_date", &Invoice::last_reminder_date).sqlite(24),
        Fields::byHand("reminder_history", &Invoice::reminder_history).sqlite(25),
        Fields::textIfSet("salutation", &Invoice::salutation),
        Fields::textIfSet("closing_text", &Invoice::closing_text));
};
