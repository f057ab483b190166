/*
 * Leads through four pages, for the property, room types, rooms and a first booking, and writes
 * nothing to the store until the last one is confirmed. setupUi() builds all pages at once; until
 * the end the widgets and the two tables are the only place the input lives. onNext() checks the
 * current page and moves on through goToStep(), which refills the choices that depend on earlier
 * tables. On the last page finish() gathers everything with plan() and hands it to
 * QuickStartRules::apply(). A snapshot from inputs(), taken when setup ends, lets reject() ask
 * only when something has changed.
 */
#include "onboarding_ui/quickstartwizard.h"

#include "ui/forminput.h"
#include "ui/messageprompt.h"
#include "documents/currencyformat.h"
#include "foundation/iban.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "ui/thememanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char *const AddButtonStyle =
    "QPushButton { background: #0078D4; color: white; border: none; border-radius: 4px; padding: 6px 16px; }"
    "QPushButton:hover { background: #106EBE; }";

QLabel *introLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #666; font-size: 13px;"));
    return label;
}

// The side margins of 24 match those of the header and the button bar, so their contents line up;
// change them together.
QVBoxLayout *pageLayout(QWidget *page, int spacing)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(spacing);
    return layout;
}

QPushButton *addButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setStyleSheet(QLatin1String(AddButtonStyle));
    return button;
}

// Makes an empty table whose first column takes the width the others leave. Stretching the last
// section is turned off, or the last column would claim a share of it. The cells keep Qt's default
// of being editable, so a text read back later can differ from the one that was added.
QTableWidget *rowTable(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setMinimumHeight(150);
    return table;
}

// The table of a page with its remove button below, right-aligned, and
// the page's closing stretch.
QTableWidget *addRowTable(QVBoxLayout *layout, QWidget *page, const QStringList &headers, const char *tableName,
                          const QString &removeText, const char *removeName, QPushButton **remove)
{
    QTableWidget *table = rowTable(headers, page);
    table->setObjectName(QLatin1String(tableName));
    // The table has stretch factor 1 and the closing stretch 0, so the spare height goes to the
    // table.
    layout->addWidget(table, 1);
    *remove = new QPushButton(removeText, page);
    (*remove)->setObjectName(QLatin1String(removeName));
    layout->addWidget(*remove, 0, Qt::AlignRight);
    layout->addStretch();
    return table;
}

// The object name is not translated, so findChild() finds the field whatever language the program
// runs in.
QLineEdit *namedEdit(QWidget *parent, const char *name, const QString &placeholder = QString())
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    return edit;
}

// The field needs its parent before this call, because the label takes the same one.
void addLabelledRow(QGridLayout *grid, int row, const QString &label, QWidget *field)
{
    grid->addWidget(new QLabel(label, field->parentWidget()), row, 0);
    grid->addWidget(field, row, 1);
}

// The row count before the insertion is the index of the new row. Sorting has to stay off in these
// tables: a sorted one could move the row as soon as its first cell is set, and the remaining
// cells would land in another row. The table owns the items from then on.
void appendRow(QTableWidget *table, const QStringList &cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
}

// A cell that was never filled has no item; it reads as an empty text instead of a null pointer.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Acts on the current row, which is -1 when there is none. With several rows selected, only the
// current one goes.
void removeCurrentRow(QTableWidget *table)
{
    const int row = table->currentRow();
    if (row >= 0)
        table->removeRow(row);
}

// A free function has no tr() of its own; calling the wizard's keeps these texts in its
// translation context. The numbers are the page indexes, and the default branch stands for step 3.
QString stepTitle(int step)
{
    switch (step) {
    case 0: return QuickStartWizard::tr("Objekt einrichten");
    case 1: return QuickStartWizard::tr("Zimmertypen anlegen");
    case 2: return QuickStartWizard::tr("Zimmer anlegen");
    default: return QuickStartWizard::tr("Erste Buchung erstellen");
    }
}

} // namespace

// The store may be null: the list of existing guests then stays empty, and finish() closes the
// wizard without saving.
QuickStartWizard::QuickStartWizard(DataStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setupUi();
}

void QuickStartWizard::setupUi()
{
    setWindowTitle(tr("Erstkonfiguration"));
    setMinimumSize(640, 520);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    auto *header = new QFrame(this);
    header->setFixedHeight(80);
    // The theme is read once, while the header is built; a switch while the wizard is open does
    // not recolour it.
    header->setStyleSheet(
        ThemeManager::instance()->isDark()
            ? QStringLiteral("QFrame { background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #2B579A, stop:1 #4A90D9); }")
            : QStringLiteral("QFrame { background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #0078D4, stop:1 #106EBE); }"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 12, 24, 12);
    m_titleLabel = new QLabel(header);
    m_titleLabel->setObjectName(QStringLiteral("wizardTitle"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_stepLabel = new QLabel(header);
    m_stepLabel->setObjectName(QStringLiteral("wizardStep"));
    m_stepLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8); font-size: 12px;"));
    headerLayout->addWidget(m_titleLabel);
    headerLayout->addWidget(m_stepLabel);
    mainLayout->addWidget(header);

    m_pages = new QStackedWidget(this);
    // The order of these calls is the step numbering: goToStep() uses the step as the page index,
    // so property is 0, room types 1, rooms 2 and booking 3. A page inserted here shifts the cases
    // in stepTitle(), validateCurrentStep(), goToStep() and updateNavigation().
    m_pages->addWidget(createPropertyPage());
    m_pages->addWidget(createRoomTypesPage());
    m_pages->addWidget(createRoomsPage());
    m_pages->addWidget(createBookingPage());
    mainLayout->addWidget(m_pages, 1);
    mainLayout->addWidget(createNavigation());

    // Has to come after createNavigation() and the header, because updateNavigation() writes to
    // their buttons and labels.
    goToStep(0);
    // A fixed minimum size turns off the layout's own: keep the larger one,
    // so no page is squeezed below what its fields need.
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
    adjustSize();
    // Taken last, so that presets such as the country, the dates and the price of 99 do not count
    // as something the operator entered.
    m_untouched = inputs();
}

QWidget *QuickStartWizard::createPropertyPage()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = pageLayout(page, 16);
    layout->addWidget(introLabel(tr("Willkommen! Richten Sie zunächst Ihr Objekt ein.\n"
                                    "Dies sind die grundlegenden Daten Ihres Hotels oder Apartments."),
                                 page));

    auto *group = new QGroupBox(tr("Objektdaten"), page);
    auto *grid = new QGridLayout(group);
    grid->setSpacing(8);
    m_propertyName = namedEdit(group, "propertyName", tr("z. B. Hotel Zedudavazire"));
    m_propertyName->setMinimumWidth(300);
    m_street = namedEdit(group, "propertyStreet", tr("Hauptstraße 1"));
    m_zip = namedEdit(group, "propertyZip", tr("PLZ"));
    m_zip->setMaximumWidth(80);
    m_city = namedEdit(group, "propertyCity", tr("Ort"));
    auto *place = new QHBoxLayout;
    place->addWidget(m_zip);
    place->addWidget(m_city, 1);
    m_timezone = new QComboBox(group);
    m_timezone->setObjectName(QStringLiteral("propertyTimezone"));
    // The visible text can be translated; plan() reads the second argument, the time zone id,
    // which stays the same in each language.
    m_timezone->addItem(tr("Europe/Berlin (Mitteleuropäische Zeit)"), QStringLiteral("Europe/Berlin"));
    m_timezone->addItem(QStringLiteral("Europe/Vienna"), QStringLiteral("Europe/Vienna"));
    m_timezone->addItem(QStringLiteral("Europe/Zurich"), QStringLiteral("Europe/Zurich"));
    m_timezone->addItem(QStringLiteral("UTC"), QStringLiteral("UTC"));
    m_timezone->setCurrentIndex(0);

    grid->addWidget(new QLabel(tr("Name:"), group), 0, 0);
    grid->addWidget(m_propertyName, 0, 1);
    grid->addWidget(new QLabel(tr("Straße:"), group), 1, 0);
    grid->addWidget(m_street, 1, 1);
    grid->addWidget(new QLabel(tr("PLZ / Ort:"), group), 2, 0);
    grid->addLayout(place, 2, 1);
    grid->addWidget(new QLabel(tr("Zeitzone:"), group), 3, 0);
    grid->addWidget(m_timezone, 3, 1);
    // An invoice has to show one of the two; both land in the sender settings.
    m_taxNumber = namedEdit(group, "propertyTaxNumber", tr("z. B. 12/345/67890"));
    m_vatId = namedEdit(group, "propertyVatId", tr("z. B. DE123456789"));
    addLabelledRow(grid, 4, tr("Steuernummer:"), m_taxNumber);
    addLabelledRow(grid, 5, tr("USt-IdNr.:"), m_vatId);
    layout->addWidget(group);

    // What the invoices print for the transfer; without it they go out
    // with no account to pay to.
    auto *bank = new QGroupBox(tr("Bankverbindung für Rechnungen"), page);
    auto *bankGrid = new QGridLayout(bank);
    bankGrid->setSpacing(8);
    m_bankName = namedEdit(bank, "bankName", tr("z. B. Sparkasse Starnberg"));
    m_iban = namedEdit(bank, "bankIban", tr("z. B. DE89 3704 0044 0532 0130 00"));
    m_bic = namedEdit(bank, "bankBic", tr("BIC (optional)"));
    m_bic->setMaximumWidth(200);
    // IBAN and BIC share a row: the page must fit a 720 pixel screen.
    auto *account = new QHBoxLayout;
    account->addWidget(m_iban, 1);
    account->addWidget(m_bic);
    addLabelledRow(bankGrid, 0, tr("Bank:"), m_bankName);
    bankGrid->addWidget(new QLabel(tr("IBAN / BIC:"), bank), 1, 0);
    bankGrid->addLayout(account, 1, 1);
    layout->addWidget(bank);
    layout->addStretch();

    // A right IBAN is shown as it will be printed, in groups of four. The
    // field alone is touched: focus leaves it while the wizard is torn down.
    QLineEdit *iban = m_iban;
    connect(iban, &QLineEdit::editingFinished, iban, [iban] {
        // A wrong IBAN is left as typed and without a message here; validateBankAccount() reports
        // it when the operator goes on.
        if (Iban::isValid(iban->text()))
            iban->setText(Iban::grouped(iban->text()));
    });
    return page;
}

QWidget *QuickStartWizard::createRoomTypesPage()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = pageLayout(page, 12);
    layout->addWidget(introLabel(tr("Definieren Sie die Zimmertypen Ihres Objekts.\n"
                                    "Jeder Zimmertyp hat eine Kapazität und einen Grundpreis."),
                                 page));

    auto *group = new QGroupBox(tr("Neuen Zimmertyp hinzufügen"), page);
    auto *grid = new QGridLayout(group);
    m_roomTypeName = namedEdit(group, "roomTypeName", tr("z. B. Doppelzimmer"));
    m_baseCapacity = new QSpinBox(group);
    m_baseCapacity->setObjectName(QStringLiteral("baseCapacity"));
    m_baseCapacity->setRange(1, 20);
    m_baseCapacity->setValue(2);
    m_maxCapacity = new QSpinBox(group);
    m_maxCapacity->setObjectName(QStringLiteral("maxCapacity"));
    m_maxCapacity->setRange(1, 20);
    m_maxCapacity->setValue(2);
    m_price = new QDoubleSpinBox(group);
    m_price->setObjectName(QStringLiteral("basePrice"));
    m_price->setRange(0, 10000);
    m_price->setDecimals(2);
    m_price->setValue(99);
    m_price->setSuffix(QStringLiteral(" €"));
    QPushButton *add = addButton(tr("Hinzufügen"), group);
    add->setObjectName(QStringLiteral("addRoomType"));

    grid->addWidget(new QLabel(tr("Name:"), group), 0, 0);
    grid->addWidget(m_roomTypeName, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Grundkapazität:"), group), 1, 0);
    grid->addWidget(m_baseCapacity, 1, 1);
    grid->addWidget(new QLabel(tr("Max. Kapazität:"), group), 1, 2);
    grid->addWidget(m_maxCapacity, 1, 3);
    grid->addWidget(new QLabel(tr("Grundpreis (€):"), group), 2, 0);
    grid->addWidget(m_price, 2, 1);
    grid->addWidget(add, 2, 2, 1, 2, Qt::AlignRight);
    layout->addWidget(group);

    // addRowTable() returns the table and hands the button back through this pointer, so it can be
    // connected below.
    QPushButton *remove = nullptr;
    m_roomTypeTable = addRowTable(layout, page, {tr("Name"), tr("Grundkap."), tr("Max. Kap."), tr("Grundpreis")},
                                  "roomTypeTable", tr("Ausgewählten entfernen"), "removeRoomType", &remove);

    connect(add, &QPushButton::clicked, this, &QuickStartWizard::onAddRoomType);
    connect(remove, &QPushButton::clicked, this, &QuickStartWizard::onRemoveRoomType);
    return page;
}

// The list of room types starts empty here. goToStep() fills it from the room type table each time
// this page is entered.
QWidget *QuickStartWizard::createRoomsPage()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = pageLayout(page, 12);
    layout->addWidget(introLabel(tr("Legen Sie nun die einzelnen Zimmer an.\n"
                                    "Jedes Zimmer gehört zu einem Zimmertyp."),
                                 page));

    auto *group = new QGroupBox(tr("Neues Zimmer hinzufügen"), page);
    auto *grid = new QGridLayout(group);
    m_roomName = namedEdit(group, "roomName", tr("z. B. 101 oder 'Sonnen-Suite'"));
    m_roomTypeChoice = new QComboBox(group);
    m_roomTypeChoice->setObjectName(QStringLiteral("roomTypeChoice"));
    m_floor = namedEdit(group, "roomFloor", QStringLiteral("1"));
    m_floor->setMaximumWidth(60);
    QPushButton *add = addButton(tr("Hinzufügen"), group);
    add->setObjectName(QStringLiteral("addRoom"));

    grid->addWidget(new QLabel(tr("Name / Nr.:"), group), 0, 0);
    grid->addWidget(m_roomName, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Zimmertyp:"), group), 1, 0);
    grid->addWidget(m_roomTypeChoice, 1, 1);
    grid->addWidget(new QLabel(tr("Stockwerk:"), group), 1, 2);
    grid->addWidget(m_floor, 1, 3);
    grid->addWidget(add, 2, 0, 1, 4, Qt::AlignRight);
    layout->addWidget(group);

    QPushButton *remove = nullptr;
    m_roomTable = addRowTable(layout, page, {tr("Name"), tr("Zimmertyp"), tr("Stockwerk")}, "roomTable",
                              tr("Ausgewähltes entfernen"), "removeRoom", &remove);

    connect(add, &QPushButton::clicked, this, &QuickStartWizard::onAddRoom);
    connect(remove, &QPushButton::clicked, this, &QuickStartWizard::onRemoveRoom);
    return page;
}

// The room list is filled on entering the page, but the list of existing guests is read from the
// store only once, here, when the wizard is built.
QWidget *QuickStartWizard::createBookingPage()
{
    auto *page = new QWidget(this);
    QVBoxLayout *layout = pageLayout(page, 12);
    layout->addWidget(introLabel(tr("Erstellen Sie Ihre erste Buchung.\n"
                                    "Dies ist optional - Sie können den Wizard auch beenden und später buchen."),
                                 page));

    auto *group = new QGroupBox(tr("Buchungsdaten"), page);
    auto *grid = new QGridLayout(group);
    grid->setSpacing(8);

    m_bookingRoom = new QComboBox(group);
    m_bookingRoom->setObjectName(QStringLiteral("bookingRoom"));
    grid->addWidget(new QLabel(tr("Zimmer:"), group), 0, 0);
    grid->addWidget(m_bookingRoom, 0, 1);

    const QDate today = QDate::currentDate();
    // The suggested stay is three nights from tomorrow: opened on 1 May, it runs from 2 May to 5
    // May.
    m_arrival = new QDateEdit(today.addDays(1), group);
    m_arrival->setObjectName(QStringLiteral("arrival"));
    m_arrival->setCalendarPopup(true);
    m_arrival->setDisplayFormat(FormInput::dayFormat());
    m_departure = new QDateEdit(today.addDays(4), group);
    m_departure->setObjectName(QStringLiteral("departure"));
    m_departure->setCalendarPopup(true);
    m_departure->setDisplayFormat(FormInput::dayFormat());
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(tr("Ankunft:"), group));
    dates->addWidget(m_arrival);
    dates->addWidget(new QLabel(tr("Abreise:"), group));
    dates->addWidget(m_departure);
    dates->addStretch();
    grid->addLayout(dates, 1, 0, 1, 2);

    m_adults = new QSpinBox(group);
    m_adults->setObjectName(QStringLiteral("adults"));
    m_adults->setRange(1, 20);
    m_adults->setValue(2);
    m_children = new QSpinBox(group);
    m_children->setObjectName(QStringLiteral("children"));
    m_children->setRange(0, 20);
    m_children->setValue(0);
    auto *persons = new QHBoxLayout;
    persons->addWidget(new QLabel(tr("Erwachsene:"), group));
    persons->addWidget(m_adults);
    persons->addWidget(new QLabel(tr("Kinder:"), group));
    persons->addWidget(m_children);
    persons->addStretch();
    grid->addLayout(persons, 2, 0, 1, 2);

    m_guestMode = new QComboBox(group);
    m_guestMode->setObjectName(QStringLiteral("guestMode"));
    // The words "new" and "existing" are keys, not texts: onGuestModeChanged() compares with
    // "new", and plan() passes the key on. They must not be translated.
    m_guestMode->addItem(tr("Neuen Gast anlegen"), QStringLiteral("new"));
    m_guestMode->addItem(tr("Vorhandenen Gast wählen"), QStringLiteral("existing"));
    grid->addWidget(new QLabel(tr("Gast:"), group), 3, 0);
    grid->addWidget(m_guestMode, 3, 1);

    m_newGuestPanel = new QWidget(group);
    m_newGuestPanel->setObjectName(QStringLiteral("newGuestPanel"));
    auto *guestGrid = new QGridLayout(m_newGuestPanel);
    guestGrid->setContentsMargins(0, 0, 0, 0);
    guestGrid->setSpacing(4);
    m_firstName = namedEdit(m_newGuestPanel, "guestFirstName");
    m_lastName = namedEdit(m_newGuestPanel, "guestLastName");
    m_email = namedEdit(m_newGuestPanel, "guestEmail");
    m_phone = namedEdit(m_newGuestPanel, "guestPhone");
    m_guestCity = namedEdit(m_newGuestPanel, "guestCity", tr("Ort"));
    m_country = namedEdit(m_newGuestPanel, "guestCountry", tr("Land"));
    m_country->setText(tr("Deutschland"));
    m_isCompany = new QCheckBox(tr("Ist Firmengast"), m_newGuestPanel);
    m_isCompany->setObjectName(QStringLiteral("guestIsCompany"));
    m_companyName = namedEdit(m_newGuestPanel, "guestCompanyName");
    // The box starts unticked, and its toggled signal comes only with a change, so the matching
    // state is set by hand.
    m_companyName->setEnabled(false);
    auto *place = new QHBoxLayout;
    place->addWidget(m_guestCity);
    place->addWidget(m_country);
    guestGrid->addWidget(new QLabel(tr("Vorname:"), m_newGuestPanel), 0, 0);
    guestGrid->addWidget(m_firstName, 0, 1);
    guestGrid->addWidget(new QLabel(tr("Nachname:"), m_newGuestPanel), 1, 0);
    guestGrid->addWidget(m_lastName, 1, 1);
    guestGrid->addWidget(new QLabel(tr("E-Mail:"), m_newGuestPanel), 2, 0);
    guestGrid->addWidget(m_email, 2, 1);
    guestGrid->addWidget(new QLabel(tr("Telefon:"), m_newGuestPanel), 3, 0);
    guestGrid->addWidget(m_phone, 3, 1);
    guestGrid->addWidget(new QLabel(tr("Ort / Land:"), m_newGuestPanel), 4, 0);
    guestGrid->addLayout(place, 4, 1);
    guestGrid->addWidget(new QLabel(tr("Firma:"), m_newGuestPanel), 5, 0);
    guestGrid->addWidget(m_isCompany, 5, 1);
    guestGrid->addWidget(new QLabel(tr("Firmenname:"), m_newGuestPanel), 6, 0);
    guestGrid->addWidget(m_companyName, 6, 1);
    grid->addWidget(m_newGuestPanel, 4, 0, 1, 2);

    m_existingGuestPanel = new QWidget(group);
    m_existingGuestPanel->setObjectName(QStringLiteral("existingGuestPanel"));
    auto *existing = new QHBoxLayout(m_existingGuestPanel);
    existing->setContentsMargins(0, 0, 0, 0);
    m_existingGuest = new QComboBox(m_existingGuestPanel);
    m_existingGuest->setObjectName(QStringLiteral("existingGuest"));
    if (m_store) {
        // Each entry carries the guest's id as its data, so two guests with the same display name
        // can still be told apart.
        for (const Guest &guest : m_store->guests())
            m_existingGuest->addItem(guestDisplayName(guest), guest.id);
    }
    existing->addWidget(new QLabel(tr("Gast:"), m_existingGuestPanel));
    existing->addWidget(m_existingGuest, 1);
    // The guest mode starts at "new", and its signal is connected only after its entries were
    // added, so nothing else would hide this panel at the start.
    m_existingGuestPanel->setVisible(false);
    grid->addWidget(m_existingGuestPanel, 5, 0, 1, 2);

    layout->addWidget(group);
    layout->addStretch();

    connect(m_isCompany, &QCheckBox::toggled, m_companyName, &QWidget::setEnabled);
    connect(m_guestMode, &QComboBox::currentIndexChanged, this, &QuickStartWizard::onGuestModeChanged);
    return page;
}

QWidget *QuickStartWizard::createNavigation()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(12);
    m_skipButton = new QPushButton(tr("Überspringen"), bar);
    m_skipButton->setMinimumHeight(32);
    m_backButton = new QPushButton(tr("Zurück"), bar);
    m_backButton->setMinimumHeight(32);
    m_backButton->setMinimumWidth(100);
    m_nextButton = new QPushButton(tr("Weiter"), bar);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setMinimumHeight(32);
    m_nextButton->setMinimumWidth(120);
    // Enter in a text field presses this button, and so runs the checks of the current page.
    m_nextButton->setDefault(true);
    m_nextButton->setStyleSheet(QStringLiteral("QPushButton { background: #0078D4; color: white; border: none; "
                                               "border-radius: 4px; font-weight: bold; }"
                                               "QPushButton:hover { background: #106EBE; }"
                                               "QPushButton:pressed { background: #005A9E; }"));
    layout->addWidget(m_skipButton);
    layout->addStretch();
    layout->addWidget(m_backButton);
    layout->addWidget(m_nextButton);

    // A click on "Überspringen" is a clear choice: no question.
    connect(m_skipButton, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_backButton, &QPushButton::clicked, this, &QuickStartWizard::onBack);
    connect(m_nextButton, &QPushButton::clicked, this, &QuickStartWizard::onNext);
    return bar;
}

// Brings the buttons and the header in line with m_step, so it has to run after each change of it.
void QuickStartWizard::updateNavigation()
{
    m_backButton->setEnabled(m_step > 0);
    // The last page offers no skipping; there the same button that moved on before now completes
    // the setup.
    m_skipButton->setVisible(m_step < 3);
    m_nextButton->setText(m_step == 3 ? tr("Fertigstellen") : tr("Weiter"));
    m_titleLabel->setText(stepTitle(m_step));
    // Steps count from 0 and the label from 1: step 2 reads "Schritt 3 von 4".
    m_stepLabel->setText(tr("Schritt %1 von 4").arg(m_step + 1));
}

// The only place that changes the step, which keeps m_step, the visible page and the navigation
// together. A step outside 0 to 3 changes nothing.
void QuickStartWizard::goToStep(int step)
{
    if (step < 0 || step > 3)
        return;
    m_step = step;
    // Rebuilt on each entry, because the operator may have gone back and added or removed rows
    // since the last visit.
    if (step == 2)
        refreshRoomTypeChoices();
    else if (step == 3)
        refreshRoomChoices();
    m_pages->setCurrentIndex(step);
    updateNavigation();
}

// The checks run only on the way forward; onBack() leaves a half-filled page without complaint.
// Since forward moves go one page at a time, each page passes its check again after the operator
// has been back to it.
void QuickStartWizard::onNext()
{
    if (!validateCurrentStep())
        return;
    if (m_step == 3)
        finish();
    else
        goToStep(m_step + 1);
}

void QuickStartWizard::onBack()
{
    if (m_step > 0)
        goToStep(m_step - 1);
}

void QuickStartWizard::warnMissing(const QString &text)
{
    MessagePrompt::warning(this, tr("Eingabe fehlt"), text);
}

// Returns true when the wizard may leave the current page. Otherwise a message has been shown by
// then.
bool QuickStartWizard::validateCurrentStep()
{
    switch (m_step) {
    case 0:
        // Name and town are the only address fields required. They are trimmed for the test, so
        // blanks count as empty. The focus is set after the message, because the message window
        // takes it while open.
        if (m_propertyName->text().trimmed().isEmpty()) {
            warnMissing(tr("Bitte geben Sie einen Objektnamen ein."));
            m_propertyName->setFocus();
            return false;
        }
        if (m_city->text().trimmed().isEmpty()) {
            warnMissing(tr("Bitte geben Sie einen Ort ein."));
            m_city->setFocus();
            return false;
        }
        return validateBankAccount();
    case 1:
        if (m_roomTypeTable->rowCount() == 0) {
            warnMissing(tr("Bitte legen Sie mindestens einen Zimmertyp an."));
            return false;
        }
        return true;
    case 2:
        if (m_roomTable->rowCount() == 0) {
            warnMissing(tr("Bitte legen Sie mindestens ein Zimmer an."));
            return false;
        }
        return true;
    default: {
        // A stay that ends before it starts is never stored.
        const QuickStartPlan current = plan();
        // The dates matter only when the input amounts to a booking; otherwise the wizard can be
        // completed whatever they say. Testing the same plan() that finish() stores keeps the
        // check and the stored data in step.
        if (QuickStartRules::wantsBooking(current)
            && !QuickStartRules::stayDatesValid(current.arrival, current.departure)) {
            warnMissing(tr("Die Abreise muss nach der Ankunft liegen."));
            m_departure->setFocus();
            return false;
        }
        return true;
    }
    }
}

// The bank details are optional as a whole, but a bank name or BIC on its own is refused, since
// neither is of use without an IBAN. Order matters: the IBAN is settled first, so the operator
// sees one message at a time, with the cursor in the field it is about.
bool QuickStartWizard::validateBankAccount()
{
    const QString iban = Iban::compact(m_iban->text());
    const QString bic = Iban::compact(m_bic->text());
    // Shows the message, then moves the cursor, and gives false so that each check can end in one
    // return.
    const auto refuse = [this](QLineEdit *field, const QString &text) {
        MessagePrompt::warning(this, tr("Bankverbindung prüfen"), text);
        field->setFocus();
        return false;
    };
    if (iban.isEmpty()) {
        // All three fields blank is accepted; "Sparkasse" with an empty IBAN is not.
        if (!m_bankName->text().trimmed().isEmpty() || !bic.isEmpty())
            return refuse(m_iban, tr("Bitte geben Sie zur Bankverbindung auch die IBAN ein."));
        return true;
    }
    if (!Iban::isValid(iban))
        return refuse(m_iban, tr("Die IBAN ist nicht gültig: Länderkennung, Länge oder Prüfziffern "
                                 "stimmen nicht. Bitte prüfen Sie die Eingabe."));
    // An empty BIC is fine, so its form is checked only when something was typed.
    if (!bic.isEmpty() && !Bic::isValid(bic))
        return refuse(m_bic, tr("Die BIC hat nicht die Form einer BIC (8 oder 11 Buchstaben und "
                                "Ziffern, z. B. BYLADEM1STA). Sie können das Feld auch leer lassen."));
    // plan() reads the field itself, so the grouped form is what gets passed on:
    // DE89370400440532013000 becomes "DE89 3704 0044 0532 0130 00".
    m_iban->setText(Iban::grouped(iban));
    return true;
}

void QuickStartWizard::onAddRoomType()
{
    const QString name = m_roomTypeName->text().trimmed();
    if (name.isEmpty()) {
        warnMissing(tr("Bitte geben Sie einen Namen für den Zimmertyp ein."));
        return;
    }
    // The row keeps display texts, not numbers: capacities go through capacityCell() and the price
    // through the currency format. plan() later passes these cell texts on as they are, so a
    // change of format here also changes what QuickStartRules has to read.
    appendRow(m_roomTypeTable, {name, QuickStartRules::capacityCell(m_baseCapacity->value()),
                                QuickStartRules::capacityCell(m_maxCapacity->value()),
                                CurrencyFormat::fromDataStore(m_store).format(m_price->value())});
    // Only the name is cleared; capacities and price stay as a start for the next type, and the
    // cursor is back in the name field.
    m_roomTypeName->clear();
    m_roomTypeName->setFocus();
}

void QuickStartWizard::onRemoveRoomType()
{
    removeCurrentRow(m_roomTypeTable);
}

void QuickStartWizard::onAddRoom()
{
    const QString name = m_roomName->text().trimmed();
    if (name.isEmpty()) {
        warnMissing(tr("Bitte geben Sie einen Namen für das Zimmer ein."));
        return;
    }
    // An empty floor is kept as "-". The field is not cleared afterwards, so the rooms of one
    // floor need it typed only once.
    const QString floor = m_floor->text();
    // The room refers to its type by the name shown in the list, not by a row number, so rows
    // removed from the other table do not shift the reference.
    appendRow(m_roomTable, {name, m_roomTypeChoice->currentText(),
                            floor.isEmpty() ? QStringLiteral("-") : floor});
    m_roomName->clear();
    m_roomName->setFocus();
}

void QuickStartWizard::onRemoveRoom()
{
    removeCurrentRow(m_roomTable);
}

// Shows exactly one of the two guest panels. The hidden one keeps its contents, so switching back
// loses nothing.
void QuickStartWizard::onGuestModeChanged(int index)
{
    const bool newGuest = m_guestMode->itemData(index).toString() == QLatin1String("new");
    m_newGuestPanel->setVisible(newGuest);
    m_existingGuestPanel->setVisible(!newGuest);
}

// Rebuilds the list from the first column of the room type table and keeps the earlier choice by
// its name, since row numbers may have shifted.
void QuickStartWizard::refreshRoomTypeChoices()
{
    const QString kept = m_roomTypeChoice->currentText();
    m_roomTypeChoice->clear();
    for (int row = 0; row < m_roomTypeTable->rowCount(); ++row) {
        const QString name = cellText(m_roomTypeTable, row, 0);
        // Two rows named "Doppelzimmer" give one entry. findText() compares whole texts and case
        // by default, so "Suite" and "suite" remain two.
        if (m_roomTypeChoice->findText(name) < 0)
            m_roomTypeChoice->addItem(name);
    }
    const int index = m_roomTypeChoice->findText(kept);
    // When the earlier type is gone, the combo box stays on its first entry, which it selected by
    // itself when that was added.
    if (index >= 0)
        m_roomTypeChoice->setCurrentIndex(index);
}

void QuickStartWizard::refreshRoomChoices()
{
    // Has to be read before clear(), which resets the index to -1.
    const int kept = m_bookingRoom->currentIndex();
    m_bookingRoom->clear();
    for (int row = 0; row < m_roomTable->rowCount(); ++row) {
        const QString type = cellText(m_roomTable, row, 1);
        const QString name = cellText(m_roomTable, row, 0);
        // The data is the row in the room table, which plan() passes on as bookingRoomRow: row 0
        // with "101" and "Doppelzimmer" shows "101 (Doppelzimmer)" and carries 0. Both texts go
        // into one arg() call, so a "%2" inside a room's name is not replaced.
        m_bookingRoom->addItem(type.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, type), row);
    }
    if (kept >= 0 && kept < m_bookingRoom->count())
        m_bookingRoom->setCurrentIndex(kept);
}

// Copies the current input into a plain value and changes nothing, so validateCurrentStep() can
// call it as well as finish(). Texts are taken as typed, without trimming, and both kinds of guest
// are filled in whatever the mode is; whoever reads the plan has to go by guestMode.
QuickStartPlan QuickStartWizard::plan() const
{
    QuickStartPlan plan;
    plan.propertyName = m_propertyName->text();
    plan.street = m_street->text();
    plan.zip = m_zip->text();
    plan.city = m_city->text();
    plan.timezone = m_timezone->currentData().toString();
    plan.taxNumber = m_taxNumber->text();
    plan.vatId = m_vatId->text();
    plan.bankName = m_bankName->text();
    plan.iban = m_iban->text();
    plan.bic = m_bic->text();
    for (int row = 0; row < m_roomTypeTable->rowCount(); ++row) {
        // The cells go in by position: name, base capacity, maximum capacity, price. This must
        // match the headers in createRoomTypesPage() and the cells in onAddRoomType(). The same
        // holds for the rooms below with name, type and floor.
        plan.roomTypes.append({cellText(m_roomTypeTable, row, 0), cellText(m_roomTypeTable, row, 1),
                               cellText(m_roomTypeTable, row, 2), cellText(m_roomTypeTable, row, 3)});
    }
    for (int row = 0; row < m_roomTable->rowCount(); ++row) {
        plan.rooms.append({cellText(m_roomTable, row, 0), cellText(m_roomTable, row, 1),
                           cellText(m_roomTable, row, 2)});
    }
    const QVariant room = m_bookingRoom->currentData();
    // With no room in the list the data is invalid, and toInt() would give 0, which is the first
    // row; -1 marks the absence instead.
    plan.bookingRoomRow = room.isValid() ? room.toInt() : -1;
    plan.arrival = m_arrival->date();
    plan.departure = m_departure->date();
    plan.adults = m_adults->value();
    plan.children = m_children->value();
    plan.guestMode = m_guestMode->currentData().toString();
    plan.firstName = m_firstName->text();
    plan.lastName = m_lastName->text();
    plan.email = m_email->text();
    plan.phone = m_phone->text();
    plan.guestCity = m_guestCity->text();
    plan.country = m_country->text();
    plan.isCompany = m_isCompany->isChecked();
    plan.companyName = m_companyName->text(); // read even while disabled
    // Without a guest in the list this is 0, since toInt() of an invalid value gives 0.
    plan.existingGuestId = m_existingGuest->currentData().toInt();
    return plan;
}

// The only step that writes to the store. Without a store there is nothing to write, so the wizard
// closes as rejected, through the base class and thus without the question in reject().
void QuickStartWizard::finish()
{
    if (!m_store) {
        QDialog::reject();
        return;
    }
    QuickStartRules::apply(*m_store, plan());
    // Set before accept(), so that whoever reacts to the closing already sees the wizard as
    // completed.
    m_completed = true;
    accept();
}

// Flattens the whole input into a list of texts that can be compared with an earlier one. A new
// input widget has to be added here too, or cancelling after a change in it alone would drop that
// change without asking.
QStringList QuickStartWizard::inputs() const
{
    QStringList texts;
    for (const QLineEdit *edit : {m_propertyName, m_street, m_zip, m_city, m_taxNumber, m_vatId, m_bankName, m_iban,
                                  m_bic, m_roomTypeName, m_roomName, m_floor, m_firstName, m_lastName, m_email,
                                  m_phone, m_guestCity, m_country, m_companyName})
        texts << edit->text();
    for (const QComboBox *box : {m_timezone, m_roomTypeChoice, m_bookingRoom, m_guestMode, m_existingGuest})
        texts << box->currentText();
    // The list type is spelled out because spin boxes and date fields are different classes, and
    // the compiler cannot deduce a common pointer type from them.
    for (const QAbstractSpinBox *box :
         std::initializer_list<const QAbstractSpinBox *>{m_baseCapacity, m_maxCapacity, m_price, m_arrival,
                                                         m_departure, m_adults, m_children})
        texts << box->text();
    texts << QString::number(m_isCompany->isChecked());
    for (const QTableWidget *table : {m_roomTypeTable, m_roomTable}) {
        // The row count is part of the list, so a row whose cells are all empty still counts as a
        // difference.
        texts << QString::number(table->rowCount());
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                texts << cellText(table, row, column);
        }
    }
    return texts;
}

// Reached by Escape and by closing the window; the skip button and finish() call the base class
// directly and so pass by the question. The input is compared with the snapshot as it stands now,
// so a text typed and deleted again does not lead to a question.
void QuickStartWizard::reject()
{
    if (inputs() != m_untouched
        && MessagePrompt::question(this, tr("Einrichtung abbrechen"),
                                   tr("Die Einrichtung abbrechen? Ihre Eingaben werden nicht übernommen."),
                                   QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // Reached when nothing differs from the snapshot or the operator confirmed; any other answer
    // returns above and leaves the wizard open with its input.
    QDialog::reject();
}
