/*
 * Builds the offer editor's three tabs, fills them with default texts or with those of a given
 * offer, and works out the number a new offer gets. The tables ask accommodationLines and
 * extraLines for their rows, which read the store each time, while the texts are computed once and
 * then belong to the user. notesText and loadOffer are two ends of one format: the first joins the
 * four letter texts with blank lines, the second hands them back by position. Without a store the
 * dialog still opens, with placeholders for what it cannot look up.
 */
#include "documents_ui/offerdialog.h"
#include "documents_ui/documenteditorframe.h"
#include "documents_ui/documentlinesmodel.h"

#include "documents/currencyformat.h"
#include "documents/invoicelinebuilder.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestgreeting.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include "ui/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString DayFormat = QStringLiteral("dd.MM.yyyy");

// Made without a parent, like the widgets of the helpers below; the layout or form each is added
// to gives it one.
QLabel *subtitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("variant", QStringLiteral("subtitle"));
    return label;
}

// A view does not own its model. Both models used here have the dialog as parent and so live as
// long as the tables that show them.
QTableView *readOnlyTable(QAbstractItemModel *model)
{
    auto *table = new QTableView;
    table->setModel(model);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    return table;
}

QComboBox *singleEntry(const QString &entry)
{
    auto *box = new QComboBox;
    box->addItem(entry);
    return box;
}

QDateEdit *dateEdit(const QDate &date)
{
    auto *edit = new QDateEdit(date);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(DayFormat);
    return edit;
}

QTextEdit *textEdit(const QString &text)
{
    auto *edit = new QTextEdit;
    edit->setMaximumHeight(80);
    // Set as plain text, so that characters such as < in a stored offer appear as typed and are
    // not read as markup.
    edit->setPlainText(text);
    return edit;
}

} // namespace

// The booking is copied, but the offer is only pointed to: a given offer must outlive the dialog,
// since buildRecord copies from it again at each save, print or export. Whether an offer was given
// decides for the dialog's whole life if saving updates or adds.
OfferDialog::OfferDialog(DataStore *store, const Booking &booking, QWidget *parent, Offer *offer)
    : QDialog(parent)
    , m_store(store)
    , m_booking(booking)
    , m_existing(offer)
    , m_editing(offer != nullptr)
{
    setWindowTitle(m_editing ? QStringLiteral("Angebot bearbeiten")
                             : QStringLiteral("Angebot erstellen für Buchung Nr. '%1'").arg(booking.id));
    setMinimumSize(900, 700);
    QVBoxLayout *layout =
        DocumentEditorFrame::tabbedLayout(this, {createServicesTab(), createTextsTab(), createOptionsTab()});

    layout->addLayout(DocumentEditorFrame::buttonRow(this, {QStringLiteral("Aktion ▾")}, createActionMenu(),
                                                     [this] { previewOffer(); }));

    // Comes last, because loadOffer writes into fields that the tab functions create; before them
    // these pointers are still null.
    if (m_editing)
        loadOffer(*m_existing);
}

OfferDialog::~OfferDialog() = default;

QMenu *OfferDialog::createActionMenu()
{
    // The callbacks carry no labels, so their position alone ties them to the menu entries: print,
    // PDF, e-mail, e-mail with PDF, save. Changing the order here would put an action behind the
    // wrong entry.
    return DocumentEditorFrame::actionMenu(
        this, {[this] { printOffer(); }, [this] { createPdf(); }, [this] { createEmail(); },
               [this] { createEmailWithPdf(); }, [this] { saveOffer(); }});
}

QWidget *OfferDialog::createServicesTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *layout = DocumentEditorFrame::pageLayout(tab);
    // Either lookup can come back empty, and without a store both do. The heading then says
    // "Unbekannt" in that place, as in "Buchung: Nr. 12 / Unbekannt / Unbekannt".
    const Room *room = m_store ? m_store->reference().roomById(m_booking.room_id) : nullptr;
    const Guest *guest = m_store ? m_store->guestService().guestById(m_booking.guest_id) : nullptr;
    QLabel *heading = subtitle(QStringLiteral("Buchung: Nr. %1 / %2 / %3")
                                   .arg(QString::number(m_booking.id), room ? room->name : QStringLiteral("Unbekannt"),
                                        guest ? QStringLiteral("%1, %2").arg(guest->last_name, guest->first_name)
                                              : QStringLiteral("Unbekannt")));
    heading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(heading);

    auto *print = new QGroupBox(QStringLiteral("Ausdrucken"));
    auto *printRow = new QHBoxLayout(print);
    for (const QString &text : {QStringLiteral("Nur Extras"), QStringLiteral("Kurzbeschreibung"), QStringLiteral("Bezeichnung")})
        printRow->addWidget(new QCheckBox(text));
    layout->addWidget(print);

    layout->addWidget(subtitle(QStringLiteral("Unterkunft:")));
    // Both lists follow the store, as the offer is built from it when stored.
    auto *stay = new DocumentLinesModel({QStringLiteral("Zeitraum"), QStringLiteral("Preis"),
                                         QStringLiteral("Preiseinheit"), QStringLiteral("Beschreibung")},
                                        {ModelChange::Booking, ModelChange::Room, ModelChange::Settings},
                                        [this] { return accommodationLines(); }, this);
    stay->follow(m_store);
    auto *accommodation = readOnlyTable(stay);
    accommodation->setObjectName(QStringLiteral("accommodation"));
    accommodation->resizeColumnsToContents();
    layout->addWidget(accommodation);

    layout->addWidget(subtitle(QStringLiteral("Extraposten:")));
    // Room changes are not listened for, as no row of the extras shows a room; settings changes
    // are, as the prices go through the store's currency format. The callback needs its "this->",
    // because the local variable hides the method of the same name.
    auto *extraLines = new DocumentLinesModel({QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                                               QStringLiteral("Zeitraum"), QStringLiteral("Preis"),
                                               QStringLiteral("Preiseinheit")},
                                              {ModelChange::Service, ModelChange::Booking, ModelChange::Settings},
                                              [this] { return this->extraLines(); }, this);
    extraLines->follow(m_store);
    auto *extras = readOnlyTable(extraLines);
    extras->setObjectName(QStringLiteral("extras"));
    // With no rows the columns would shrink to the width of their titles, so an empty table keeps
    // its default widths.
    if (extraLines->rowCount() > 0)
        extras->resizeColumnsToContents();
    layout->addWidget(extras);
    layout->addStretch();
    return tab;
}

// One row for each booking of the group, each with its own period and price, so that a group offer
// lists the stays separately. The rows are built anew from the store on each call.
QList<LineTableModel::Line> OfferDialog::accommodationLines() const
{
    QList<LineTableModel::Line> lines;
    const Room *ownRoom = m_store ? m_store->reference().roomById(m_booking.room_id) : nullptr;
    for (const Booking &b : InvoiceLineBuilder::bookingsOfGroup(m_store, m_booking)) {
        // The room is looked up in three steps: the row's own booking, then the room of the
        // booking the dialog was opened for, then the text "Unbekannt".
        const Room *room = m_store ? m_store->reference().roomById(b.room_id) : nullptr;
        if (!room)
            room = ownRoom;
        lines.append(DocumentLinesModel::textLine(
            QString::number(b.id),
            {QStringLiteral("%1 - %2").arg(b.start_date.toString(DayFormat), b.end_date.toString(DayFormat)),
             CurrencyFormat::fromDataStore(m_store).format(b.totalPrice()),
             b.price_unit.isEmpty() ? QStringLiteral("pro Nacht") : b.price_unit,
             room ? room->name : QStringLiteral("Unbekannt")}));
    }
    return lines;
}

// Collects the booking ids first and then the services of one booking after the other, so in a
// group the extras of the same booking stay together. Without a store there are no services to
// read and the list is empty.
QList<LineTableModel::Line> OfferDialog::extraLines() const
{
    QList<LineTableModel::Line> lines;
    if (!m_store)
        return lines;
    QList<int> ids;
    // A group_id above zero marks a group booking. Its ids come from the group alone; the dialog's
    // own booking is not added a second time.
    if (m_booking.group_id > 0) {
        for (const Booking &member : m_store->bookingService().bookingsInGroup(m_booking.group_id))
            ids << member.id;
    } else {
        ids << m_booking.id;
    }
    for (int id : ids) {
        for (const Service &s : m_store->records().servicesForBooking(id)) {
            // A period needs both ends. If one is missing only the start is shown, and QDate turns
            // an invalid start into an empty string, so the cell is then blank.
            const QString period = s.from_date.isValid() && s.to_date.isValid()
                                       ? QStringLiteral("%1 - %2").arg(s.from_date.toString(DayFormat), s.to_date.toString(DayFormat))
                                       : s.from_date.toString(DayFormat);
            // A service is one row of quantity 1 with its total as the price, so quantity times
            // price gives the service's full amount. An empty unit reads "Pauschale" here, where a
            // stay reads "pro Nacht".
            lines.append(DocumentLinesModel::textLine(
                QString::number(s.id), {s.description, QStringLiteral("1"), period,
                                        CurrencyFormat::fromDataStore(m_store).format(s.totalPrice()),
                                        s.price_unit.isEmpty() ? QStringLiteral("Pauschale") : s.price_unit}));
        }
    }
    return lines;
}

// The texts set here are those of a new offer. When an offer is edited, loadOffer replaces them
// afterwards, except for parts that its notes do not contain.
QWidget *OfferDialog::createTextsTab()
{
    QWidget *tab = nullptr;
    QFormLayout *form = formTab(&tab);
    form->addRow(QStringLiteral("Sprache:"), singleEntry(QStringLiteral("Deutsch (Standard)")));
    form->addRow(QStringLiteral("Vorlage:"), singleEntry(QStringLiteral("Es sind noch keine Vorlagen erstellt worden")));
    const Guest *guest = m_store ? m_store->guestService().guestById(m_booking.guest_id) : nullptr;
    m_salutation = new QLineEdit(guest ? GuestGreeting::formal(guest) : QString());
    m_salutation->setObjectName(QStringLiteral("salutation"));
    form->addRow(QStringLiteral("Anrede:"), m_salutation);
    m_introText = textEdit(QStringLiteral("wir danken Ihnen für Ihr Interesse an unserem Haus und bieten Ihnen wie folgt an:"));
    m_introText->setObjectName(QStringLiteral("introText"));
    form->addRow(QStringLiteral("Einleitungstext:"), m_introText);
    // The down payment is 30 percent, due 14 days from today: a total of 500 asks for 150. Both
    // figures are worked out once, while the tab is built, and then are ordinary text; a later
    // change of the booking does not alter them.
    m_downPaymentText = textEdit(QStringLiteral("Bitte bezahlen Sie uns bis zum %1 die Anzahlung in Höhe von %2.")
                                     .arg(QDate::currentDate().addDays(14).toString(DayFormat),
                                          CurrencyFormat::fromDataStore(m_store).format(0.3 * offerTotal())));
    m_downPaymentText->setObjectName(QStringLiteral("downPaymentText"));
    form->addRow(QStringLiteral("Anzahlungstexte:"), m_downPaymentText);
    m_closingText = textEdit(QStringLiteral("Wir hoffen, Ihnen ein interessantes Angebot unterbreitet zu haben und würden "
                                            "uns über eine Zusage von Ihnen sehr freuen."));
    m_closingText->setObjectName(QStringLiteral("closingText"));
    form->addRow(QStringLiteral("Schlusstext:"), m_closingText);
    return tab;
}

// The fields kept as members are those that saving reads back: buildRecord takes the date and the
// "Unbefristet" box, saveOffer the box for fixing the booking.
QWidget *OfferDialog::createOptionsTab()
{
    QWidget *tab = nullptr;
    QFormLayout *form = formTab(&tab);
    // Counted in days, not by calendar month: 31 January gives 2 March, or 1 March in a leap year.
    const QDate inMonth = QDate::currentDate().addDays(30);
    auto *validRow = new QHBoxLayout;
    m_validUntil = dateEdit(inMonth);
    m_validUntil->setObjectName(QStringLiteral("validUntil"));
    validRow->addWidget(m_validUntil);
    // This box wins over the date beside it, which stays editable and keeps its value while the
    // box is ticked.
    m_unlimited = new QCheckBox(QStringLiteral("Unbefristet"));
    validRow->addWidget(m_unlimited);
    form->addRow(QStringLiteral("Gültig bis:"), validRow);
    form->addRow(QStringLiteral("Rückbestätigung:"), new QCheckBox(QStringLiteral("Rückbestätigung drucken")));
    auto *returnRow = new QHBoxLayout;
    returnRow->addWidget(new QLabel(QStringLiteral("Zurücksenden bis:")));
    returnRow->addWidget(dateEdit(inMonth));
    form->addRow(returnRow);
    m_fixBooking = new QCheckBox(QStringLiteral("Buchung nach dem Erstellen des Angebotes fixieren"));
    form->addRow(QStringLiteral("Fixieren:"), m_fixBooking);
    form->addRow(QStringLiteral("Weitere Währung:"), singleEntry(QStringLiteral("Keine weitere Währung")));
    form->addRow(QStringLiteral("Sortierung:"),
                 singleEntry(QStringLiteral("Sortierung: Bezeichnung der Mieteinheit > Buchungsdatum")));
    form->addRow(QStringLiteral("Druckoptionen:"), singleEntry(QStringLiteral("Auswählen")));
    form->addRow(QStringLiteral("Brieflayout:"), singleEntry(QStringLiteral("Entspannung")));
    form->addRow(QStringLiteral("Design:"), singleEntry(QStringLiteral("Standard")));
    return tab;
}

// The basis for the down payment text, and the amount buildRecord falls back on when its lines add
// up to nothing. Without a store only the booking's own price is known, so other bookings of a
// group are not counted then.
double OfferDialog::offerTotal() const
{
    return m_store ? InvoiceLineBuilder::bookingTotal(m_store, m_booking) : m_booking.totalPrice();
}

// Overwrites the defaults of a new offer with what the given one stored. It must run after the
// tabs are built and touches only the fields, not the offer.
void OfferDialog::loadOffer(const Offer &offer)
{
    // An invalid date is how an unlimited offer is stored. The date field then keeps its default
    // of 30 days ahead, ready in case the user unticks the box.
    if (offer.valid_until.isValid()) {
        m_validUntil->setDate(offer.valid_until.date());
        m_unlimited->setChecked(false);
    } else {
        m_unlimited->setChecked(true);
    }
    // Replaces the greeting made from the guest even when the stored string is empty; an empty
    // field is what lets the first part of the notes supply the salutation further down.
    m_salutation->setText(offer.begin_string);
    const QString separator = QStringLiteral("\n\n");
    // Notes without a blank line are one single text and not the four joined ones. They go into
    // the introduction as a whole, and the down payment and closing texts keep their defaults.
    if (!offer.notes.contains(separator)) {
        m_introText->setPlainText(offer.notes);
        return;
    }
    // The parts follow the order in notesText: notes of four paragraphs A, B, C and D give the
    // salutation A (if still empty), the introduction B, the down payment text C and the closing
    // D. A part that is absent leaves its field as it was.
    const QStringList parts = offer.notes.split(separator);
    if (!parts.isEmpty() && m_salutation->text().isEmpty())
        m_salutation->setText(parts.at(0));
    if (parts.size() > 1)
        m_introText->setPlainText(parts.at(1));
    if (parts.size() > 2)
        m_downPaymentText->setPlainText(parts.at(2));
    if (parts.size() > 3)
        m_closingText->setPlainText(parts.at(3));
}

// The order is a storage format, since loadOffer reads the parts by position; moving or adding a
// text here means changing it there as well. An empty text still gets its separator, so the ones
// after it keep their places.
QString OfferDialog::notesText() const
{
    return QStringList{m_salutation->text(), m_introText->toPlainText(), m_downPaymentText->toPlainText(),
                       m_closingText->toPlainText()}
        .join(QStringLiteral("\n\n"));
}

QString OfferDialog::newOfferNumber(const DataStore *store, int bookingId, const QDate &day)
{
    const QString base = QStringLiteral("AN-%1-%2").arg(bookingId).arg(day.toString(QStringLiteral("yyyyMMdd")));
    if (!store)
        return base;
    // Searching this booking's offers is enough: the booking id is part of the base, so numbers of
    // different bookings cannot meet.
    QSet<QString> taken;
    for (const Offer &offer : store->invoicing().offersForBooking(bookingId))
        taken.insert(offer.offer_number);
    QString number = base;
    // Takes the first free number, starting with the bare base. With the base and "-2" taken it
    // stops at "-3"; with the base and "-3" taken it fills the gap with "-2".
    for (int next = 2; taken.contains(number); ++next)
        number = QStringLiteral("%1-%2").arg(base).arg(next);
    return number;
}
