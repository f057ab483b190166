// The letter side of the legacy document import: offers, confirmations
// and letter layouts.

#include "exchange/legacydocumentimporter.h"

#include "exchange/legacyfile.h"
#include "model/datastore.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace LegacyFile;

namespace {

// An absent column reads as empty text, which the number search in readLetters takes as "try the
// next source".
QString text(const QSqlRecord &r, const QString &column)
{
    return columnValue(r, {column}).toString();
}
// Gives 0 for an absent column, so a missing counter fails the "above 0" test in readLetters.
int number(const QSqlRecord &r, const QString &column)
{
    return variantToInt(columnValue(r, {column}), 0);
}
// Accepts C notation and German texts alike, so "1.234,56" gives 1234.56; an absent column gives
// 0.0.
double amount(const QSqlRecord &r, const QString &column)
{
    return variantToDouble(columnValue(r, {column}), 0.0);
}
bool flag(const QSqlRecord &r, const QString &column)
{
    return columnValue(r, {column}).toBool();
}

// Where offers and confirmations differ.
struct LetterKind {
    // Candidates in order of preference: the first table the file has is read and the others are
    // ignored, even if they exist as well.
    QStringList tables;
    QString positionTable;
    QString numberColumn; // of a position, and the document's position key
    QStringList bookingColumns;
    // This and the next three fields are the sources of the printed number, tried in this order:
    // finished text, counter with format, then the first fallback column present.
    QString formatted;
    QString counter;
    QString format;
    QStringList fallbackNumbers;
    QStringList issueColumns;
    QStringList totalColumns;
    QString status;
    QString begin;
    QString end;
};

// The names for offers, built once on the first call and shared afterwards. The values are matched
// to the fields of LetterKind by position, and most are plain QString, so two swapped entries
// would still compile and read the wrong columns.
const LetterKind &offerKind()
{
    static const LetterKind kind{
        {QStringLiteral("b_offering"), QStringLiteral("angebote"), QStringLiteral("b_angebote"), QStringLiteral("offers")},
        QStringLiteral("b_offering_pos"),
        QStringLiteral("AN_NUMBER"),
        {QStringLiteral("AN_BOOKINGNUMBER"), QStringLiteral("bnr"), QStringLiteral("buchung_id"), QStringLiteral("booking_id")},
        QStringLiteral("printed_offering_number_with_format"),
        QStringLiteral("printed_offering_number"),
        QStringLiteral("printed_offering_number_format"),
        {QStringLiteral("AN_NUMBER"), QStringLiteral("anr"), QStringLiteral("offer_num"), QStringLiteral("nr")},
        {QStringLiteral("AN_OFFERINGDATE"), QStringLiteral("datum"), QStringLiteral("date"), QStringLiteral("created_on")},
        {QStringLiteral("AN_SUMME"), QStringLiteral("summe"), QStringLiteral("total")},
        QStringLiteral("AN_STATUS"),
        QStringLiteral("AN_BEGINSTRING"),
        QStringLiteral("AN_ENDSTRING")};
    return kind;
}

// The counterpart for confirmations, with the same order of fields. It lists fewer candidate
// names; a file that uses other names gives no rows or fallback values.
const LetterKind &confirmationKind()
{
    static const LetterKind kind{
        {QStringLiteral("b_confirmation"), QStringLiteral("confirmations")},
        QStringLiteral("b_confirmation_pos"),
        QStringLiteral("CO_NUMBER"),
        {QStringLiteral("CO_BOOKINGNUMBER"), QStringLiteral("booking_id")},
        QStringLiteral("printed_confirmation_number_with_format"),
        QStringLiteral("printed_confirmation_number"),
        QStringLiteral("printed_confirmation_number_format"),
        {QStringLiteral("CO_NUMBER")},
        {QStringLiteral("CO_DATE"), QStringLiteral("date"), QStringLiteral("created_on")},
        {QStringLiteral("CO_SUMME"), QStringLiteral("total")},
        QStringLiteral("CO_STATUS"),
        QStringLiteral("CO_BEGINSTRING"),
        QStringLiteral("CO_ENDSTRING")};
    return kind;
}

// Offer and confirmation lines share one layout.
template<typename Position>
Position readPosition(const QSqlRecord &r, const QString &numberColumn, QString Position::*documentNumber)
{
    // Offer and confirmation positions keep the document's number in differently named members, so
    // the caller passes a pointer to the right one along with the column that fills it.
    Position p;
    p.id = number(r, QStringLiteral("POS_ID"));
    p.*documentNumber = text(r, numberColumn);
    p.label = text(r, QStringLiteral("POS_LABEL"));
    // The amount is handed on with its fraction, unlike invoice positions, which cut it to whole
    // units.
    p.setAmount(amount(r, QStringLiteral("POS_AMOUNT")));
    p.setUnitPrice(amount(r, QStringLiteral("POS_EPRICE")));
    p.vat_rate = amount(r, QStringLiteral("POS_MWST"));
    p.setTotalAmount(amount(r, QStringLiteral("POS_SUMME")));
    p.position_id = p.id;
    p.pos_number = number(r, QStringLiteral("POS_NUMBER"));
    p.booking_type = number(r, QStringLiteral("POS_BOOKING_TYP"));
    // The column is "PEOPLE" here, not "POS_PEOPLE" as in the invoice positions.
    p.people_count = number(r, QStringLiteral("PEOPLE"));
    // Only the day is kept; an absent column gives an invalid date.
    p.date_from = variantToDateTime(columnValue(r, {QStringLiteral("POS_DATE_FROM")})).date();
    p.date_to = variantToDateTime(columnValue(r, {QStringLiteral("POS_DATE_TO")})).date();
    p.print_line_bold = flag(r, QStringLiteral("PRINT_LINE_BOLD"));
    p.inclusive = flag(r, QStringLiteral("inclusive"));
    p.room_name = text(r, QStringLiteral("ROOM_NAME"));
    return p;
}

// Reads one kind of letter: positions first, grouped by document number, then the documents, each
// taking its group. The member pointers name the number fields of the two types, and LetterKind
// supplies the column names. Documents reach `out` only after a complete reading; `highest` is
// raised along the way.
template<typename Doc, typename Position>
void readLetters(const QSqlDatabase &db, const LetterKind &kind, QString Doc::*docNumber,
                 QString Position::*positionNumber, QList<Doc> &out, int &highest, QString &refusal)
{
    // Made anew for each call, so offers and confirmations are each measured against their own
    // bound.
    ReadBound bound(db);
    QSqlQuery documents(db);
    if (!selectAll(db, kind.tables, documents, bound)) {
        // A file without any of the tables returns here with no refusal and counts as having no
        // such letters; a failing query leaves its reason.
        if (bound.refused())
            refusal = bound.refusal();
        return;
    }
    QHash<QString, QList<Position>> positions;
    // A missing position table is no error: the documents are then read without positions. If the
    // bound is passed here, the document loop below does not start.
    eachRow(db, {kind.positionTable}, bound, [&](const QSqlRecord &r) {
        Position p = readPosition<Position>(r, kind.numberColumn, positionNumber);
        // This is the caller's own counter, so ids seen before a refusal stay counted;
        // readInvoices, in contrast, stores its value only at the end.
        highest = qMax(highest, p.id);
        // The number is used as key before append moves the position, so the order within this
        // expression matters.
        positions[p.*positionNumber].append(std::move(p));
    });

    // Collected apart from `out`, so that a reading that stops halfway adds nothing to it.
    QList<Doc> read;
    while (!bound.refused() && documents.next()) {
        const QSqlRecord r = documents.record();
        if (!bound.take(r))
            break;
        Doc doc;
        doc.id = variantToInt(columnValue(r, {QStringLiteral("id"), QStringLiteral("sys_id")}), 0);
        doc.booking_id = variantToInt(columnValue(r, kind.bookingColumns), 0);
        highest = qMax(highest, doc.id);

        // Looks for the number as the letter showed it. An offer without the finished text but
        // with counter 17 and a format gets its number from formatNumber; with counter 0 or no
        // format, the first fallback column present is used, which may still give empty text.
        QString numberText = text(r, kind.formatted);
        if (numberText.isEmpty()) {
            const int counter = number(r, kind.counter);
            const QString format = text(r, kind.format);
            if (counter > 0 && !format.isEmpty())
                numberText = formatNumber(format, counter);
        }
        if (numberText.isEmpty())
            numberText = columnValue(r, kind.fallbackNumbers).toString();
        doc.*docNumber = numberText;

        doc.issue_date = variantToDateTime(columnValue(r, kind.issueColumns));
        doc.setTotalAmount(variantToDouble(columnValue(r, kind.totalColumns), 0.0));
        // An absent status column gives 0, so such an offer is not taken as accepted below.
        doc.status = number(r, kind.status);
        doc.begin_string = text(r, kind.begin);
        doc.end_string = text(r, kind.end);
        // Needs begin_string set above; the opening text is stored twice, also as the notes.
        doc.notes = doc.begin_string;
        doc.correspondence_language = text(r, QStringLiteral("correspondence_language"));
        doc.letter_layout_id = text(r, QStringLiteral("letterLayoutID"));
        doc.design = text(r, QStringLiteral("design"));
        doc.recipient_name = recipientName(r);
        doc.recipient_address = recipientAddress(r);
        // The positions of a number go to the first document that has it,
        // and those without one to none (as for invoices).
        const QString attach = text(r, kind.numberColumn);
        // Matched by the raw number column, not by the number found above: an offer printed as
        // "A-17" whose AN_NUMBER is 5 takes the positions stored under "5". Without that column a
        // document gets no positions, even if a fallback column gave it a number.
        if (!attach.isEmpty())
            doc.positions = positions.take(attach);
        // Compiled for offers only, so Confirmation needs neither of these members.
        if constexpr (std::is_same_v<Doc, Offer>) {
            doc.valid_until = variantToDateTime(
                columnValue(r, {QStringLiteral("AN_OFFERINGENDDATE"), QStringLiteral("valid_until")}));
            // Must come after status is read; 1 is the only value that counts as accepted.
            doc.is_accepted = doc.status == 1;
        }
        read.append(std::move(doc));
    }
    // The loop ends alike after the last row, on a failed query and past the bound; this check
    // tells them apart, and only a full reading goes on to `out`.
    if (!bound.finished(documents)) {
        refusal = bound.refusal();
        return;
    }
    out.append(std::move(read));
}

} // namespace

// The types are given explicitly and must fit the member pointers and the target list. On a
// refusal the batch keeps what it held before and only gains the reason, unlike readInvoices,
// which clears it.
void LegacyDocumentImporter::readOffers(const QSqlDatabase &db, LegacyDocumentBatch &batch)
{
    readLetters<Offer, OfferPosition>(db, offerKind(), &Offer::offer_number, &OfferPosition::offer_number,
                                      batch.offers, batch.highestId, batch.refusal);
}

// Works as readOffers does, on the same id counter: if both fill one batch, highestId ends as the
// largest id of either.
void LegacyDocumentImporter::readConfirmations(const QSqlDatabase &db, LegacyDocumentBatch &batch)
{
    readLetters<Confirmation, ConfirmationPosition>(db, confirmationKind(), &Confirmation::confirmation_number,
                                                    &ConfirmationPosition::confirmation_number,
                                                    batch.confirmations, batch.highestId, batch.refusal);
}

// Fills a local list from a single table and hands it over at the end. Layout ids do not go into
// highestId.
void LegacyDocumentImporter::readLetterLayouts(const QSqlDatabase &db, LegacyDocumentBatch &batch)
{
    ReadBound bound(db);
    QList<LetterLayout> read;
    const bool finished = eachRow(db, {QStringLiteral("letterLayout")}, bound, [&read](const QSqlRecord &r) {
        // Every field from its column: an absent one gives the conversion's
        // fallback, not the record's default.
        LetterLayout l;
        // Two separate identifiers: a numeric UID and a textual id. Only the textual one decides
        // below whether the layout is kept.
        l.uid = number(r, QStringLiteral("UID"));
        l.id = text(r, QStringLiteral("id"));
        l.name = text(r, QStringLiteral("name"));
        l.print_return_address = flag(r, QStringLiteral("PrintReturnAdress"));
        l.preprinted_letter_paper = flag(r, QStringLiteral("PreprintedLetterPaper"));
        l.preprinted_footer_height = number(r, QStringLiteral("PreprintedFooterHeight"));
        l.preprinted_header_height = number(r, QStringLiteral("PreprintedHeaderHeight"));
        l.preprinted_header_height_unit = text(r, QStringLiteral("PreprintedHeaderHeightMeasuringUnit"));
        l.preprinted_footer_height_unit = text(r, QStringLiteral("PreprintedFooterHeightMeasuringUnit"));
        l.header_as_styled_text = flag(r, QStringLiteral("HeaderAsStyledText"));
        l.header_text = text(r, QStringLiteral("HeaderText"));
        l.header_adjust_to_text = flag(r, QStringLiteral("HeaderAdjustToText"));
        l.header_text_print_all_pages = flag(r, QStringLiteral("HeaderTextPrintAllPages"));
        l.header_text_is_language_dependent = flag(r, QStringLiteral("HeaderTextIsLanguageDependent"));
        l.picture_align = text(r, QStringLiteral("PictureAlign"));
        l.picture_print_all_pages = flag(r, QStringLiteral("PicturePrintAllPages"));
        l.picture_scale_value = number(r, QStringLiteral("PictureScaleValue"));
        l.picture_scale_slider_value = number(r, QStringLiteral("PictureScaleSliderValue"));
        l.footer_text = text(r, QStringLiteral("FooterText"));
        l.footer_height = number(r, QStringLiteral("FooterHeight"));
        l.footer_height_unit = text(r, QStringLiteral("FooterHeightMeasuringUnit"));
        l.footer_text_print_all_pages = flag(r, QStringLiteral("FooterTextPrintAllPages"));
        l.footer_text_is_language_dependent = flag(r, QStringLiteral("FooterTextIsLanguageDependent"));
        l.address_field_justification = number(r, QStringLiteral("AddressFieldJustification"));
        l.address_field_additional_spacing = number(r, QStringLiteral("AddressFieldAdditionalSpacing"));
        l.address_field_additional_spacing_unit = text(r, QStringLiteral("AddressFieldAdditionalSpacingMeasuringUnit"));
        l.address_field_width = number(r, QStringLiteral("AddressFieldWidth"));
        l.address_field_width_unit = text(r, QStringLiteral("AddressFieldWidthMeasuringUnit"));
        l.address_field_spacing_to_letter = number(r, QStringLiteral("AddressFieldSpacingToLetter"));
        l.deleted = flag(r, QStringLiteral("deleted"));
        l.created_at = variantToDateTime(columnValue(r, {QStringLiteral("created_on")}));
        l.updated_at = variantToDateTime(columnValue(r, {QStringLiteral("updated_on")}));
        // Layouts without an id or marked as deleted are left out, though their rows have already
        // counted towards the bound.
        if (!l.id.isEmpty() && !l.deleted)
            read.append(std::move(l));
    });
    // There are three outcomes: a refusal is passed on, a complete reading is added, and a missing
    // table, which gives false without a refusal, leaves the batch as it was.
    if (bound.refused())
        batch.refusal = bound.refusal();
    else if (finished)
        batch.letterLayouts.append(std::move(read));
}

// Starts from an empty batch, so only offers and their highest id reach addRead, which adds
// nothing if the reading was refused.
LegacyDocuments::Added LegacyDocumentImporter::importOffersFromZqdb(DataStore &store, const QSqlDatabase &db,
                                                                QString *refusal)
{
    LegacyDocumentBatch batch;
    readOffers(db, batch);
    return addRead(store, std::move(batch), refusal);
}

// The same two steps for confirmations: read everything first, then add, so a refused file leaves
// the store as it was.
LegacyDocuments::Added LegacyDocumentImporter::importConfirmationsFromZqdb(DataStore &store, const QSqlDatabase &db,
                                                                QString *refusal)
{
    LegacyDocumentBatch batch;
    readConfirmations(db, batch);
    return addRead(store, std::move(batch), refusal);
}

// Only the list of layouts and perhaps a refusal are filled here; highestId keeps the value a new
// batch starts with.
LegacyDocuments::Added LegacyDocumentImporter::importLetterLayoutsFromZqdb(DataStore &store, const QSqlDatabase &db,
                                                                QString *refusal)
{
    LegacyDocumentBatch batch;
    readLetterLayouts(db, batch);
    return addRead(store, std::move(batch), refusal);
}
