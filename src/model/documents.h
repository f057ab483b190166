#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Offers, invoices and confirmations with their lines. Money fields are
// cents and read/written in euros through the accessors. Field names
// match the data file; a field whose euro getter has the same name
// carries a suffix ("_cents", "_hundredths"), the data file still calls
// it "amount". Fields marked "memory only" are not kept in the data file.

// Line of an offer. The quantity is held in hundredths (2.5 -> 250).
struct OfferPosition {
    int id = 0;
    QString offer_number;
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

// Same shape as OfferPosition, tied to a confirmation.
struct ConfirmationPosition {
    int id = 0;
    QString confirmation_number;
    QString label;
    qint64 amount_hundredths = 0; // data file: "amount"
    qint64 unit_price = 0;
    double vat_rate = 0.0;
    qint64 total_amount = 0;
    int position_id = 0;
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
    QString letter_layout_id; // text key of a LetterLayout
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

    double paidAmount() const;
    void setPaidAmount(double euros);
    double commissionAmount() const;
    void setCommissionAmount(double euros);
    double dunningFees() const;
    void setDunningFees(double euros);
};

bool operator==(const OfferPosition &a, const OfferPosition &b);
bool operator!=(const OfferPosition &a, const OfferPosition &b);
bool operator==(const ConfirmationPosition &a, const ConfirmationPosition &b);
bool operator!=(const ConfirmationPosition &a, const ConfirmationPosition &b);
bool operator==(const InvoicePosition &a, const InvoicePosition &b);
bool operator!=(const InvoicePosition &a, const InvoicePosition &b);
bool operator==(const InvoicePayment &a, const InvoicePayment &b);
bool operator!=(const InvoicePayment &a, const InvoicePayment &b);
bool operator==(const Offer &a, const Offer &b);
bool operator!=(const Offer &a, const Offer &b);
bool operator==(const Confirmation &a, const Confirmation &b);
bool operator!=(const Confirmation &a, const Confirmation &b);
bool operator==(const Invoice &a, const Invoice &b);
bool operator!=(const Invoice &a, const Invoice &b);
