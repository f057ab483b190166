/*
 * Builds four tabs of booking settings. Most controls are bound to a settings key, so SettingsPage
 * loads them and collects their edits, and the tables derive their keys from a pattern and the
 * status of the row. The labels work differently: they are read from the booking service through
 * m_labelModel, and addLabel() and removeLabel() change them there at once instead of waiting for
 * the edits to be collected. Both then emit edited() themselves, because no bound key has changed.
 */
#include "settings_ui/bookingspage.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "settings_ui/labeldialog.h"
#include "settings_ui/pagelayout.h"
#include "ui/recordlisttable.h"

#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using SettingsCatalogue::StatusRow;

using PageLayout::statusName;

// A status table: names in the first column, which cannot be edited.
QTableWidget *statusTable(const QList<StatusRow> &rows, const QStringList &headers)
{
    // Row i belongs to rows.at(i). Callers rely on this when they use the same index to place
    // their controls and to form the settings key, so the table must not be sorted or reordered.
    auto *table = new QTableWidget(int(rows.size()), int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < rows.size(); ++i) {
        auto *item = new QTableWidgetItem(statusName(rows.at(i)));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(i, 0, item);
    }
    return table;
}

QWidget *centred(QWidget *control)
{
    // Returns the wrapper and not the control itself. It has no parent yet; the table takes it
    // over in setCellWidget().
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(control);
    layout->addStretch();
    return cell;
}

// The order has to match the column headings in createEditingTab(): the pattern at index c fills
// column c + 1, after the status names. Swapping two patterns would tie the check boxes to the
// wrong action.
const QStringList ActionPatterns{QStringLiteral("action_%1_move"), QStringLiteral("action_%1_extend"),
                                 QStringLiteral("action_%1_delete")};

// The booking labels, each its name in its colour. Column 0 carries the
// label id under Qt::UserRole.
RecordListTable *bookingLabelList(QObject *parent)
{
    RecordListTable::Description list;
    list.headers = [] { return QStringList{BookingsPage::tr("Etiketten")}; };
    list.ids = [](DataStore &store) { return RecordListTable::idsOf(store.bookingService().bookingLabels()); };
    // The second function adds only the text colour; for other roles it returns an empty value.
    list.cell = RecordListTable::nameColumn<BookingLabel>(
        [](DataStore &store, int id) { return store.bookingService().bookingLabelById(id); },
        [](DataStore &, const BookingLabel &label, int role) {
            return role == Qt::ForegroundRole ? QVariant(QBrush(QColor(label.color))) : QVariant();
        });
    list.listed = ModelChange::BookingLabel;
    return new RecordListTable(std::move(list), parent);
}

} // namespace

BookingsPage::BookingsPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::BookingSettings, SettingsCatalogue::bookingKeys(), parent)
{
    // All tabs are built at once, so m_labelModel and m_labels, which createDisplayTab() sets,
    // exist before load() or a label button can use them.
    QTabWidget *tabs = PageLayout::tabbedPage(this);
    tabs->addTab(createDisplayTab(), tr("Darstellung"));
    tabs->addTab(createOptionsTab(), tr("Optionen"));
    tabs->addTab(createEditingTab(), tr("Bearbeitung"));
    tabs->addTab(createPricesTab(), tr("Preise/Rabatt"));
}

void BookingsPage::load()
{
    SettingsPage::load();
    // The labels are not part of the settings group that the base class loads, so they need a
    // refresh of their own.
    m_labelModel->reload();
}

QWidget *BookingsPage::createDisplayTab()
{
    QWidget *tab = nullptr;
    // Returns the layout to fill and hands the tab's outer widget back through the argument, which
    // is why tab starts as null and is returned at the end.
    QVBoxLayout *column = PageLayout::scrollingColumn(tab);

    QVBoxLayout *box = PageLayout::addBox(column, tr("Buchungsbeschriftung im Belegungsplan"),
        tr("Standardeinstellung beim Anlegen einer neuen Buchung:"));
    // Any text but the first two is an individual text.
    bindRadios(box, QStringLiteral("default_labeling"),
               {{QStringLiteral("main_contact"), tr("Name des Hauptkontaktes")},
                {QStringLiteral("guest_names"), tr("Die Namen der anreisenden Gäste")},
                {QStringLiteral("individual"), tr("Individueller Text")}},
               2);
    auto *countRow = new QHBoxLayout;
    auto *count = new QCheckBox(tr("Zusätzlich die Anzahl der Gäste darstellen"));
    // The starting state, set before the box is bound to its key.
    count->setChecked(true);
    countRow->addWidget(bindCheck(count, QStringLiteral("show_guest_count")));
    countRow->addWidget(new QPushButton(tr("Beschriftung ändern...")));
    countRow->addStretch();
    box->addLayout(countRow);

    QVBoxLayout *labelBox = PageLayout::addBox(column, tr("Etiketten"),
        tr("Erstellen Sie Etiketten, die zur farblichen Hervorhebung von Buchungen im "
           "Belegungsplan verwendet werden können."));
    m_labelModel = bookingLabelList(this);
    // Given the store before the view is attached, so the view finds a model that already has its
    // source.
    m_labelModel->setDataStore(store());
    m_labels = new QListView;
    m_labels->setObjectName(QStringLiteral("bookingLabels"));
    // Names cannot be typed over in the list; a new label comes from the dialog that addLabel()
    // opens.
    m_labels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Gives the view the selection model that clearLabelChoice() works on.
    m_labels->setModel(m_labelModel);
    labelBox->addWidget(m_labels);
    QPushButton *add = PageLayout::smallButton(QStringLiteral("+"), QStringLiteral("addLabel"));
    connect(add, &QPushButton::clicked, this, &BookingsPage::addLabel);
    QPushButton *remove = PageLayout::smallButton(QStringLiteral("-"), QStringLiteral("removeLabel"));
    connect(remove, &QPushButton::clicked, this, &BookingsPage::removeLabel);
    labelBox->addLayout(PageLayout::buttonRow({add, remove}));
    column->addStretch();
    return tab;
}

QWidget *BookingsPage::createOptionsTab()
{
    QWidget *tab = nullptr;
    QVBoxLayout *column = PageLayout::scrollingColumn(tab);

    QVBoxLayout *box = PageLayout::addBox(column, tr("Speichern ungesicherter Daten"),
        tr("Automatisches speichern von ungesicherten Daten im Buchungsfenster beim:"));
    box->addWidget(bindCheck(new QCheckBox(tr("Schließen des Buchungsfensters")), QStringLiteral("auto_save_on_close")));
    box->addWidget(bindCheck(new QCheckBox(tr("Erstellen des Schriftverkehrs")),
                             QStringLiteral("auto_save_on_correspondence")));
    box->addWidget(bindCheck(new QCheckBox(tr("Wechsel zwischen den einzelnen Einstellungsseiten")),
                             QStringLiteral("auto_save_on_tab_change")));
    box->addWidget(bindCheck(new QCheckBox(tr("Warnmeldung im Buchungsfenster beim Speichern von geänderten "
                                              "preisrelevanten Daten im Status \"Vorgemerkt\" anzeigen")),
                             QStringLiteral("warn_on_price_change_tentative")));

    QVBoxLayout *obBox = PageLayout::addBox(column, tr("Überbuchung - Kennzeichnung im Buchungsfenster"),
        tr("Wenn sich Buchungen, welche sich in der gleichen Mieteinheit befinden, zeitlich "
           "überschneiden wird im Buchungsfenster der Hinweis \"Überbuchung\" angezeigt."));
    const QList<StatusRow> rows = SettingsCatalogue::priorityRows();
    QTableWidget *table = statusTable(rows, {tr("Status"), tr("Berücksichtigen")});
    // One check box per status, each bound to its own key: a row with the key x fills
    // overbooking_x.
    for (int i = 0; i < rows.size(); ++i)
        table->setCellWidget(
            i, 1, centred(bindCheck(new QCheckBox, SettingsCatalogue::statusKey("overbooking_%1", rows.at(i).key))));
    // Called after the check boxes are in place, because their size counts towards the column
    // width.
    table->resizeColumnsToContents();
    obBox->addWidget(table);
    column->addStretch();
    return tab;
}

QWidget *BookingsPage::createEditingTab()
{
    QWidget *tab = nullptr;
    QVBoxLayout *column = PageLayout::scrollingColumn(tab);

    QVBoxLayout *box = PageLayout::addBox(column, tr("Verschieben, Verlängern/Verkürzen, Löschen"),
        tr("Legen Sie fest, in welchem Status Buchungen verschoben, verlängert/verkürzt bzw. "
           "gelöscht werden dürfen."));
    const QList<StatusRow> rows = SettingsCatalogue::priorityRows();
    QTableWidget *table = statusTable(rows, {tr("Status"), tr("Verschieben"), tr("Länge"), tr("Löschen")});
    for (int i = 0; i < rows.size(); ++i) {
        // For a row with the key x, c = 1 gives action_x_extend and puts its box in column 2, the
        // one headed with the length.
        for (int c = 0; c < ActionPatterns.size(); ++c) {
            const QString key = ActionPatterns.at(c).arg(rows.at(i).key);
            table->setCellWidget(i, c + 1, centred(bindCheck(new QCheckBox, key)));
        }
    }
    table->resizeColumnsToContents();
    box->addWidget(table);

    QVBoxLayout *dupBox = PageLayout::addBox(column, tr("Duplizieren von Buchungen"));
    dupBox->addWidget(new QLabel(tr("Die neue Buchung soll folgenden Status erhalten:")));
    auto *dupRow = new QHBoxLayout;
    dupRow->addWidget(new QLabel(tr("Status:")));
    auto *status = new QComboBox;
    status->setObjectName(QStringLiteral("duplicate_status"));
    // The visible text is translated, so the second argument carries the fixed value that is
    // stored. The texts can change freely, but changing these values would leave stored settings
    // unmatched.
    status->addItem(tr("Status der Originalbuchung"), QStringLiteral("original"));
    status->addItem(tr("Vorgemerkt"), QStringLiteral("tentative"));
    status->addItem(tr("Bestätigt"), QStringLiteral("confirmed"));
    status->addItem(tr("Gebucht"), QStringLiteral("guaranteed"));
    const QString dupKey = QStringLiteral("duplicate_status");
    // Bound by hand because the stored value is the item's data and not its text or index.
    bind(dupKey, [status] { return status->currentData(); },
         [status](const QVariant &value) {
             // The comparison is exact and case-sensitive: "original" finds index 0, while
             // "Original" gives -1 and leaves the current choice as it is.
             const int index = status->findData(value.toString(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
             if (index >= 0)
                 status->setCurrentIndex(index);
         });
    // bind() gets only the functions to read and write the value, so the change signal is tied to
    // the key here.
    connect(status, &QComboBox::currentIndexChanged, this, [this, dupKey] { touch(dupKey); });
    dupRow->addWidget(status);
    dupRow->addStretch();
    dupBox->addLayout(dupRow);

    auto *splits = new QGroupBox(tr("Teilen von Buchungen"));
    auto *splitBox = new QVBoxLayout(splits);
    splitBox->addWidget(PageLayout::wrappedLabel(tr("Modus für das Teilen von Buchungen festlegen (Extraposten):")));
    auto *standard = new QRadioButton(tr("Standard-Modus (empfohlen für Kurzzeitvermietungen z.B. Hotels)"));
    auto *special = new QRadioButton(tr("Spezial-Modus (empfohlen für Langzeitvermieter z.B. Boardinghouse)"));
    // The package modes further down land in the same group box. Qt treats radio buttons with the
    // same parent as one exclusive set unless a button group separates them, so without this group
    // choosing a package mode could untick the mode chosen here.
    auto *extraGroup = new QButtonGroup(splits);
    extraGroup->addButton(standard, 0);
    extraGroup->addButton(special, 1);
    standard->setChecked(true);
    splitBox->addWidget(standard);
    splitBox->addWidget(special);
    // The special button stands for the first text and the standard button for the second, so the
    // order of the buttons and of the texts must stay in step.
    bindChoice(special, standard, QStringLiteral("split_extra_items"), QStringLiteral("special"),
               QStringLiteral("standard"));
    splitBox->addSpacing(15);
    splitBox->addWidget(PageLayout::wrappedLabel(tr("Modus für das Teilen von Buchungen festlegen (Leere Pakete):")));
    // An unknown text keeps the mode shown.
    bindRadios(splitBox, QStringLiteral("split_empty_packages"),
               {{QStringLiteral("keep"), tr("In der originalbuchung behalten")},
                {QStringLiteral("move"), tr("in die splittet out booking verschieben")},
                {QStringLiteral("both"), tr("Beiden zuweisen")}});
    column->addWidget(splits);
    column->addStretch();
    return tab;
}

QWidget *BookingsPage::createPricesTab()
{
    QWidget *tab = nullptr;
    QVBoxLayout *column = PageLayout::scrollingColumn(tab);

    QVBoxLayout *priceBox = PageLayout::addBox(column, tr("Option für Preise aus der Preisverwaltung"));
    priceBox->addWidget(bindCheck(new QCheckBox(tr("Preis am Anreisetag gilt immer für die gesamte Buchungsdauer")),
                                  QStringLiteral("arrival_price_for_stay")));

    QVBoxLayout *contactBox = PageLayout::addBox(
        column, tr("Rabatt der Buchung - Hinzufügen/Ändern des Hauptkontaktes"),
        tr("Legen Sie fest, in welchem Status beim (erneuten) Hinzufügen bzw. Ändern des "
           "Hauptkontaktes der Rabatt erneut aus der Gästeverwaltung geladen werden soll."));
    // This table has its own list of statuses, so its rows need not match those of the group table
    // below.
    const QList<StatusRow> contactRows = SettingsCatalogue::contactDiscountRows();
    QTableWidget *contactTable = statusTable(contactRows, {tr("Status"), tr("Laden")});
    for (int i = 0; i < contactRows.size(); ++i)
        contactTable->setCellWidget(
            i, 1,
            centred(bindCheck(new QCheckBox, SettingsCatalogue::statusKey("discount_contact_%1", contactRows.at(i).key))));
    contactTable->resizeColumnsToContents();
    contactBox->addWidget(contactTable);

    QVBoxLayout *groupBox = PageLayout::addBox(column, tr("Rabatt der Buchung - Ändern der Gruppenzugehörigkeit"),
        tr("Legen Sie fest, in welchem Status beim Ändern der Gruppenzugehörigkeit der Rabatt "
           "aktualisiert werden soll und welche Quelle dabei zu verwenden ist."));
    const QList<StatusRow> rows = SettingsCatalogue::priorityRows();
    QTableWidget *table = statusTable(rows, {tr("Status"), tr("Hinzufügen"), tr("Entfernen")});
    for (int i = 0; i < rows.size(); ++i) {
        // Index 0 fills the column for joining a group and index 1 the one for leaving it,
        // matching the headings above. For a row with the key x the two keys are
        // discount_group_add_x and discount_group_remove_x.
        const QStringList patterns{QStringLiteral("discount_group_add_%1"), QStringLiteral("discount_group_remove_%1")};
        for (int c = 0; c < patterns.size(); ++c) {
            auto *combo = new QComboBox;
            combo->addItems(SettingsCatalogue::groupDiscountSources());
            // Unlike the duplicate status, these entries have no separate data and are bound by
            // their text, so rewording a source affects what is stored.
            table->setCellWidget(i, c + 1, bindComboText(combo, patterns.at(c).arg(rows.at(i).key)));
        }
    }
    table->resizeColumnsToContents();
    groupBox->addWidget(table);
    column->addStretch();
    return tab;
}

void BookingsPage::clearLabelChoice()
{
    // Clears the current index as well as the selection. removeLabel() goes by the current index,
    // so a second click on the minus button does nothing until a label is chosen again.
    m_labels->selectionModel()->clear();
}

void BookingsPage::addLabel()
{
    if (!store())
        return;
    LabelDialog dialog(nullptr, this);
    // Cancelling leaves the labels untouched and does not mark the page as edited.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto [name, color] = dialog.labelData();
    BookingLabel label;
    label.name = name;
    label.color = color;
    // Takes effect in the store immediately; it is not held back until takeEdits().
    store()->bookingService().addBookingLabel(label);
    clearLabelChoice();
    emit edited();
}

void BookingsPage::removeLabel()
{
    const QModelIndex current = m_labels->currentIndex();
    // Covers a page without a store as well as a list in which nothing is chosen.
    if (!store() || !current.isValid())
        return;
    // The service deletes by id, so the row is translated first, while the model still holds it.
    store()->bookingService().deleteBookingLabel(m_labelModel->idAt(current.row()));
    clearLabelChoice();
    emit edited();
}
