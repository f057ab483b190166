#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class DataStore;

// One line of a bank statement and, once the matcher has looked at it, the
// invoice or booking it pays. Amounts are euros as read: positive money
// received, negative money paid out.
struct BankTransaction {
    int id = 0;
    QDate date;
    double amount = 0.0;
    QString currency = QStringLiteral("EUR");
    QString purpose;
    QString counterparty;
    QString iban;
    QString bic;
    QString reference;
    QString transactionCode;
    // From a structured MT940 field 86; empty otherwise.
    QString businessCode;
    QString postingText;
    QString endToEndReference;
    QString customerReference;
    QString mandateReference;
    QString creditorId;
    QString ultimateParty;
    QString returnCode;
    // Field 86 as the statement holds it. The mark of a booked line is
    // taken from it, so that it stays what earlier imports wrote.
    QString information;
    bool isMatched = false;
    int matchedInvoiceId = 0;
    int matchedBookingId = 0;
    double matchedAmount = 0.0;
    QString matchType; // "auto", "partial", "manual" (to either) or "auto_booking"
    QStringList rawFields;
    // Set when an earlier import booked this very line; such a line is
    // neither matched nor booked again.
    bool alreadyImported = false;
    // Set by the matcher when the line pays an invoice or a booking that
    // recorded payments already settle; such a line is booked nowhere.
    int settledInvoiceId = 0;
    int settledBookingId = 0;
    bool isAlreadyPaid() const { return settledInvoiceId > 0 || settledBookingId > 0; }
};

struct BankStatementSummary {
    QDate startDate;
    QDate endDate;
    double openingBalance = 0.0;
    double closingBalance = 0.0;
    int transactionCount = 0;
    QString currency = QStringLiteral("EUR");
    QString statementReference;
    QString accountId;
};

// Column positions of a CSV heading, -1 when not found.
struct CsvColumnMap {
    int date = -1;
    int amount = -1;
    int purpose = -1;
    int counterparty = -1;
    int iban = -1;
    int bic = -1;
    int reference = -1;
    int currency = -1;
};

// Reads MT940 files and bank CSV exports into transactions and a summary,
// and holds them for the matcher and the import dialog. It only reads
// text; failures come back as a German error text.
class BankStatementParser
{
public:
    BankStatementParser() = default;

    // "MT940", "CSV" or empty, from the first 200 bytes.
    static QString detectFormat(const QString &path);

    bool parseCsvFile(const QString &path, QString *error);
    bool parseMt940File(const QString &path, QString *error);
    bool parseSemicolonCsv(const QString &content, QString *error);
    bool parseCommaCsv(const QString &content, QString *error);
    bool parseMt940(const QString &text, QString *error);

    static CsvColumnMap detectColumns(const QStringList &headings);
    static QDate parseDate(const QString &text);
    static double parseAmount(const QString &text);
    // In a semicolon file a point before groups of three digits and no
    // comma groups thousands ("1.234" is 1234), as German banks write it.
    static double parseAmount(const QString &text, QChar separator);
    static QString normalizeAmount(const QString &text);

    // Statement files come from many banks: UTF-8 when the bytes are valid
    // UTF-8, else Windows-1252. A leading byte-order mark is dropped.
    static QString decodeStatement(const QByteArray &bytes);

    int count() const { return static_cast<int>(m_transactions.size()); }
    const BankTransaction &transaction(int index) const { return m_transactions.at(index); }
    BankTransaction &transaction(int index) { return m_transactions[index]; }
    const QList<BankTransaction> &transactions() const { return m_transactions; }
    const BankStatementSummary &summary() const { return m_summary; }

    // Matching (statementmatcher.cpp). A null model does nothing. match()
    // runs the invoice pass and then the booking pass on one reading of
    // the model: bookings, surnames and totals are taken once per import.
    void match(const DataStore *store);
    void matchInvoices(const DataStore *store);
    void matchBookings(const DataStore *store);
    void setManualMatch(int index, int invoiceId, double amount);
    // The same for a booking: the line is booked as a booking payment.
    void setManualBookingMatch(int index, int bookingId, double amount);
    void clearMatch(int index);
    // Marks the lines an earlier import booked (see statementmatcher.h).
    void markAlreadyImported(const DataStore *store);

    // What the marks and the matching read of the model, read on threads
    // of their own from this call on, so the file can be read meanwhile
    // (null for a null model). The model must not change until the reading
    // has been used or dropped; dropping it waits for its threads.
    class ModelReading;
    static std::shared_ptr<ModelReading> readModel(const DataStore *store);
    // markAlreadyImported() and then match(), on that reading.
    void markAndMatch(const std::shared_ptr<ModelReading> &reading);

private:
    class MatchContext;
    void markAlreadyImported(const QSet<QString> &booked);
    void matchInvoices(MatchContext &context);
    void matchBookings(MatchContext &context);
    bool parseCsv(const QString &content, QChar separator, QString *error);
    void appendTransaction(BankTransaction transaction);
    void finishCsvSummary();

    QList<BankTransaction> m_transactions;
    BankStatementSummary m_summary;
};
