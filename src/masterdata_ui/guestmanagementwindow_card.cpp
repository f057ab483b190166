// The three tabs of the guest card: "Stammdaten", "Notizen", "Historie".

#include "masterdata_ui/guestmanagementwindow.h"

#include "masterdata_ui/guestcardlists.h"

#include "ui/fluentcard.h"
#include "ui/forminput.h"

#include "model/textlimits.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Lines up the given widgets in one margin-free row. Factors are matched by position and a widget
// beyond the end of `stretches` gets 0: {street, button} with {1, 0} gives the spare width to the
// street field. The layout makes the widgets children of the row, so fields built without a parent
// find their owner here; the row itself has no parent until the caller places it.
QWidget *rowOf(std::initializer_list<QWidget *> widgets, std::initializer_list<int> stretches = {},
               bool trailingStretch = false)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto stretch = stretches.begin();
    for (QWidget *widget : widgets) {
        // The iterator moves only while factors are left, so a short or empty list is never read
        // past its end.
        const int factor = stretch != stretches.end() ? *stretch++ : 0;
        layout->addWidget(widget, factor);
    }
    if (trailingStretch)
        layout->addStretch();
    return row;
}

// Returns a layout without an owner, which the caller must hand to a card with addLayout().
// Without `spaced` the gaps stay those of the style, and without `growing` the style also decides
// how far the fields widen.
QFormLayout *formLayout(bool spaced, bool growing)
{
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (spaced) {
        form->setHorizontalSpacing(12);
        form->setVerticalSpacing(10);
    }
    if (growing)
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

// The calendar of an empty field opens on `page`'s month instead of the
// blank's January 1900.
class BlankPage : public QObject
{
public:
    // The edit is the parent, so the filter dies with it and `m_edit` can't outlive the field. The
    // edit must already have its calendar popup switched on, because calendarWidget() returns null
    // without it.
    BlankPage(QDateEdit *edit, const QDate &page)
        : QObject(edit)
        , m_edit(edit)
        , m_page(page)
    {
        edit->calendarWidget()->installEventFilter(this);
    }

    // Sees the events of the calendar before the calendar does. It returns false in every case, so
    // the calendar still handles its own Show event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast holds because the filter is installed on the calendar alone. Turning the page
        // moves only the month on view and selects no day, so a field that is empty stays empty
        // until the user picks a date.
        if (event->type() == QEvent::Show && m_edit->date() == m_edit->minimumDate())
            static_cast<QCalendarWidget *>(watched)->setCurrentPage(m_page.year(), m_page.month());
        return false;
    }

private:
    QDateEdit *m_edit;
    QDate m_page;
};

// Builds a date field that can be empty although QDateEdit has no null date: the minimum date
// stands for "no date". `date` is the value the field starts with, while `blankPage` only decides
// which month the calendar shows when the field is empty. Code that reads such a field has to
// compare it with minimumDate() before it takes the value for a real day.
QDateEdit *emptyableDateEdit(const QDate &date, const QDate &blankPage, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    // Has to come before BlankPage is built, which asks for the calendar widget at once.
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(FormInput::dayFormat());
    // The minimum date shows as the blank: the field is empty.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setMinimumDate(QDate(1900, 1, 1));
    edit->setDate(date);
    // No pointer is kept because the edit owns the filter as its child.
    new BlankPage(edit, blankPage);
    return edit;
}

// The column of cards on every tab.
QVBoxLayout *paddedColumn(QWidget *page)
{
    // Passing the page to the constructor installs the layout on it, so the page owns the layout
    // and whatever is added later becomes a child of the page.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    return layout;
}

// Sets up a table that only displays. The view doesn't take over the model, so the caller must
// keep it alive at least as long as the table; both callers make the window its parent.
QTableView *readOnlyTable(const char *objectName, QAbstractItemModel *model, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setObjectName(QString::fromLatin1(objectName));
    table->setModel(model);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    // Keeps the user from opening an editor in a cell, whatever flags the model reports.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

} // namespace

// Builds the card from top to bottom and keeps the input widgets in members for loading and
// saving. Most fields are created without a parent and get one when their row or form is placed in
// a card. Lists and starting values are mostly set before the signals are connected, so that
// filling them isn't taken for an edit. The page is returned without a parent, so the caller has
// to place it.
QWidget *GuestManagementWindow::createMasterDataTab()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    // The content follows the width of the viewport, so with the horizontal bar off the card
    // scrolls only up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageLayout->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    QVBoxLayout *layout = paddedColumn(content);

    // One slot for signals with different arguments: the lambda takes none, so Qt drops the index,
    // text or date that comes with the signal. Each connection names the window as context and
    // ends with it.
    const auto changed = [this] { onFieldChanged(); };

    // Persönliche Daten.
    auto *personal = new FluentCard(tr("Persönliche Daten"), content);
    QFormLayout *personalForm = formLayout(true, true);
    guestNumberEdit = new QLineEdit;
    guestNumberEdit->setReadOnly(true);
    guestNumberEdit->setMaximumWidth(72);
    guestNumberEdit->setPlaceholderText(tr("Auto"));
    genderCombo = new QComboBox;
    // The empty first entry is the choice "no salutation". addItems() on an empty combo selects
    // index 0 and reports that as a change, which is why the connection comes later.
    genderCombo->addItems({QString(), tr("Herr"), tr("Frau"), tr("Divers")});
    genderCombo->setMinimumWidth(100);
    connect(genderCombo, &QComboBox::currentIndexChanged, this, changed);
    titleEdit = new QLineEdit;
    titleEdit->setPlaceholderText(tr("Dr., Prof."));
    titleEdit->setMinimumWidth(100);
    connect(titleEdit, &QLineEdit::textChanged, this, changed);
    companyCheck = new QCheckBox(tr("Firma"));
    // The company box has a handler of its own instead of `changed`, as it needs the new state.
    // The signal delivers a plain int, hence the conversion.
    connect(companyCheck, &QCheckBox::stateChanged, this,
            [this](int state) { onCompanyCheckChanged(Qt::CheckState(state)); });
    // With no factors and a trailing stretch, the free width goes to the end of the row and the
    // four widgets stay together on the left.
    personalForm->addRow(tr("Nr / Anrede:"),
                         rowOf({guestNumberEdit, genderCombo, titleEdit, companyCheck}, {}, true));
    firstNameEdit = new QLineEdit;
    connect(firstNameEdit, &QLineEdit::textChanged, this, changed);
    personalForm->addRow(tr("Vorname:"), firstNameEdit);
    lastNameEdit = new QLineEdit;
    connect(lastNameEdit, &QLineEdit::textChanged, this, changed);
    personalForm->addRow(tr("Name:"), lastNameEdit);
    companyNameEdit = new QLineEdit;
    // Starts disabled to match the company box, which starts unchecked.
    companyNameEdit->setEnabled(false);
    connect(companyNameEdit, &QLineEdit::textChanged, this, changed);
    personalForm->addRow(tr("Firma:"), companyNameEdit);
    departmentEdit = new QLineEdit;
    positionEdit = new QLineEdit;
    connect(departmentEdit, &QLineEdit::textChanged, this, changed);
    connect(positionEdit, &QLineEdit::textChanged, this, changed);
    personalForm->addRow(tr("Abteilung / Position:"), rowOf({departmentEdit, positionEdit}, {1, 1}));
    individualSalutationEdit = new QLineEdit;
    individualSalutationEdit->setPlaceholderText(tr("z. B. Sehr geehrter Herr Dr. ") + QStringLiteral("Mustermann"));
    connect(individualSalutationEdit, &QLineEdit::textChanged, this, changed);
    personalForm->addRow(tr("Individuelle Anrede:"), individualSalutationEdit);
    personal->addLayout(personalForm);
    layout->addWidget(personal);

    // Adresse.
    auto *address = new FluentCard(tr("Adresse"), content);
    QFormLayout *addressForm = formLayout(true, true);
    streetEdit = new QLineEdit;
    connect(streetEdit, &QLineEdit::textChanged, this, changed);
    addressFormatButton = new QPushButton(tr("Adressformat"));
    addressFormatButton->setProperty("variant", QStringLiteral("subtle"));
    addressFormatButton->setMinimumWidth(110);
    connect(addressFormatButton, &QPushButton::clicked, this, &GuestManagementWindow::onAddressFormatClicked);
    addressForm->addRow(tr("Straße:"), rowOf({streetEdit, addressFormatButton}, {1, 0}));
    street2Edit = new QLineEdit;
    poBoxEdit = new QLineEdit;
    poBoxEdit->setPlaceholderText(tr("Postfach"));
    poBoxEdit->setMaximumWidth(140);
    connect(street2Edit, &QLineEdit::textChanged, this, changed);
    connect(poBoxEdit, &QLineEdit::textChanged, this, changed);
    addressForm->addRow(tr("Straße 2 / Postfach:"), rowOf({street2Edit, poBoxEdit}, {1, 0}));
    zipCombo = new QComboBox;
    // Must come before the calls on lineEdit() and before setCompleter(): a combo has a line edit
    // only while it is editable.
    zipCombo->setEditable(true);
    zipCombo->setMaximumWidth(160);
    // Wide enough for a code of eight characters, whatever the list holds.
    zipCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zipCombo->setMinimumContentsLength(8);
    // Pressing Enter on a typed code must not add it to the list, which holds only suggestions.
    zipCombo->setInsertPolicy(QComboBox::NoInsert);
    // Suggestions wait in the list; the combo's own inline completion would
    // write one of them over what is typed.
    zipCombo->setCompleter(nullptr);
    zipCombo->lineEdit()->setPlaceholderText(tr("PLZ"));
    // textEdited fires for typing only and `activated` below only for a choice by the user. Code
    // that sets the postal code while filling the card therefore reaches neither handler.
    connect(zipCombo->lineEdit(), &QLineEdit::textEdited, this, &GuestManagementWindow::onPlzTextEdited);
    connect(zipCombo, &QComboBox::activated, this, &GuestManagementWindow::onPlzSelected);
    cityEdit = new QLineEdit;
    cityEdit->setPlaceholderText(tr("Ort"));
    connect(cityEdit, &QLineEdit::textChanged, this, changed);
    addressForm->addRow(tr("PLZ / Ort:"), rowOf({zipCombo, cityEdit}, {0, 1}));
    // Typing stops where the REST API and the CSV import stop too.
    for (const auto &[edit, key] : {std::pair{titleEdit, "title"}, {firstNameEdit, "first_name"},
                                    {lastNameEdit, "last_name"}, {companyNameEdit, "company_name"},
                                    {departmentEdit, "department"}, {positionEdit, "position"},
                                    {individualSalutationEdit, "individual_salutation"}, {streetEdit, "street"},
                                    {street2Edit, "street2"}, {poBoxEdit, "post_office_box"}, {cityEdit, "city"}})
        edit->setMaxLength(TextLimits::forKey(QLatin1String(key)));
    countryCombo = new QComboBox;
    // Plain literals, so these entries read the same in every interface language, unlike the
    // states below, which go through tr(). The first entry is selected as soon as the list is
    // filled, so a fresh card starts with it.
    countryCombo->addItems({QStringLiteral("Deutschland"), QStringLiteral("Österreich"),
                            QStringLiteral("Schweiz"), QStringLiteral("Italien"),
                            QStringLiteral("Frankreich"), QStringLiteral("Niederlande"),
                            QStringLiteral("Belgien"), QStringLiteral("Spanien")});
    countryCombo->setEditable(true);
    connect(countryCombo, &QComboBox::currentIndexChanged, this, changed);
    addressForm->addRow(tr("Land:"), countryCombo);
    federalStateCombo = new QComboBox;
    // The empty entry at index 0 means "no state" and is what a fresh card shows; the sixteen
    // states follow it.
    federalStateCombo->addItems({QString(), tr("Baden-Württemberg"), tr("Bayern"), tr("Berlin"),
                                 tr("Brandenburg"), tr("Bremen"), tr("Hamburg"), tr("Hessen"),
                                 tr("Mecklenburg-Vorpommern"), tr("Niedersachsen"),
                                 tr("Nordrhein-Westfalen"), tr("Rheinland-Pfalz"), tr("Saarland"),
                                 tr("Sachsen"), tr("Sachsen-Anhalt"), tr("Schleswig-Holstein"),
                                 tr("Thüringen")});
    federalStateCombo->setEditable(true);
    connect(federalStateCombo, &QComboBox::currentIndexChanged, this, changed);
    addressForm->addRow(tr("Bundesland:"), federalStateCombo);
    address->addLayout(addressForm);
    layout->addWidget(address);

    // Weitere Daten.
    auto *more = new FluentCard(tr("Weitere Daten"), content);
    QFormLayout *moreForm = formLayout(true, false);
    // An unknown birthday opens the calendar near a guest's likely year.
    birthdayEdit = emptyableDateEdit(QDate::currentDate().addYears(-30), QDate::currentDate().addYears(-40), nullptr);
    connect(birthdayEdit, &QDateEdit::dateChanged, this, changed);
    birthdayAgeLabel = new QLabel;
    birthdayAgeLabel->setObjectName(QStringLiteral("birthdayAgeLabel"));
    birthdayAgeLabel->setStyleSheet(QStringLiteral("color: #E91E8C; font-weight: 600;"));
    // Here both dates are today: the field starts on the current day and an empty one opens on the
    // current month.
    firstContactEdit = emptyableDateEdit(QDate::currentDate(), QDate::currentDate(), nullptr);
    connect(firstContactEdit, &QDateEdit::dateChanged, this, changed);
    moreForm->addRow(tr("Geburtstag / Erster Kontakt:"),
                     rowOf({birthdayEdit, birthdayAgeLabel, firstContactEdit}, {}, true));
    discountSpin = new QSpinBox;
    discountSpin->setSuffix(QStringLiteral(" %"));
    // Limits typing as well as the arrows to whole percent from 0 to 100. The suffix is display
    // only, value() stays a bare number.
    discountSpin->setRange(0, 100);
    discountSpin->setMaximumWidth(100);
    connect(discountSpin, &QSpinBox::valueChanged, this, changed);
    // A label and not a field, so new text in it never counts as an edit of the card.
    guestBookingCount = new QLabel(QStringLiteral("0"));
    guestBookingCount->setObjectName(QStringLiteral("guestBookingCount"));
    moreForm->addRow(tr("Rabatt:"),
                     rowOf({discountSpin, new QLabel(tr("Anzahl Buchungen:")), guestBookingCount}, {}, true));
    languageCombo = new QComboBox;
    // The item data is the stored value; German is stored as "Deutsch (Default)".
    languageCombo->addItem(tr("Deutsch (Standard)"), QStringLiteral("Deutsch (Default)"));
    // For these languages text and data are the same, so currentData() gives the stored value for
    // every entry and readers need no special case for German.
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("Français"),
                                    QStringLiteral("Italiano"), QStringLiteral("Español")})
        languageCombo->addItem(language, language);
    connect(languageCombo, &QComboBox::currentIndexChanged, this, changed);
    moreForm->addRow(tr("Standardsprache:"), languageCombo);
    more->addLayout(moreForm);
    layout->addWidget(more);

    // Zustimmungen.
    auto *consents = new FluentCard(tr("Zustimmungen"), content);
    auto *consentLayout = new QVBoxLayout;
    consentLayout->setSpacing(8);
    consentEvaluationCheck = new QCheckBox(tr("Daten an Bewertungsmanager senden"));
    consentMarketingCheck = new QCheckBox(tr("Werbemailings erhalten"));
    consentGuestCardCheck = new QCheckBox(tr("Elektr. Meldeschein: Gästdaten an Gästekarte senden"));
    // The three boxes are created unchecked, so no consent is given until the box is ticked or set
    // from code.
    for (QCheckBox *check : {consentEvaluationCheck, consentMarketingCheck, consentGuestCardCheck}) {
        connect(check, &QCheckBox::stateChanged, this, changed);
        consentLayout->addWidget(check);
    }
    consents->addLayout(consentLayout);
    layout->addWidget(consents);

    // Buchhaltung.
    auto *accounting = new FluentCard(tr("Buchhaltung"), content);
    QFormLayout *accountingForm = formLayout(false, false);
    debtorAccountCombo = new QComboBox;
    debtorAccountCombo->addItems({tr("Debitoren-Sammelkonto (10000)"), tr("Sonstiges Konto")});
    debtorAccountCombo->setEditable(true);
    connect(debtorAccountCombo, &QComboBox::currentIndexChanged, this, changed);
    accountingForm->addRow(tr("Debitorenkonto:"), debtorAccountCombo);
    accounting->addLayout(accountingForm);
    layout->addWidget(accounting);

    // Kommunikation.
    auto *communication = new FluentCard(tr("Kommunikation"), content);
    // Kept in a member because addCommunicationRow() goes on appending rows to it after the tab is
    // built.
    communicationLayout = new QVBoxLayout;
    communicationLayout->setSpacing(8);
    addContactButton = new QPushButton(tr("Hinzufügen"));
    addContactButton->setProperty("variant", QStringLiteral("subtle"));
    addContactButton->setMinimumWidth(110);
    addContactButton->setToolTip(tr("Kommunikationsmethode hinzufügen"));
    connect(addContactButton, &QPushButton::clicked, this, &GuestManagementWindow::onAddCommunication);
    auto *contactHeader = new QWidget;
    auto *contactHeaderLayout = new QHBoxLayout(contactHeader);
    contactHeaderLayout->setContentsMargins(0, 0, 0, 0);
    contactHeaderLayout->addWidget(new QLabel(tr("Kontaktmethoden")));
    contactHeaderLayout->addStretch();
    contactHeaderLayout->addWidget(addContactButton);
    // Goes in before any contact row: rows are appended at the end, so the header stays on top.
    communicationLayout->addWidget(contactHeader);
    communication->addLayout(communicationLayout);
    layout->addWidget(communication);
    // Marks the first row as filled by the program and not by the user. It has entry id 0, so a
    // save adds it as a new contact once it has a value and skips it while it is blank.
    // `communicationLayout` must exist by now.
    isLoading = true;
    addCommunicationRow(QString(), QString(), 0);
    isLoading = false;

    // Save row.
    auto *saveRow = new QHBoxLayout;
    // Equal stretches on both sides keep the button in the middle.
    saveRow->addStretch();
    saveButton = createPrimaryButton(tr("Gast speichern"), 160, content);
    connect(saveButton, &QPushButton::clicked, this, &GuestManagementWindow::saveCurrentGuest);
    saveRow->addWidget(saveButton);
    saveRow->addStretch();
    layout->addLayout(saveRow);
    // Takes up the height left over in a tall window, so the cards keep together at the top.
    layout->addStretch();
    return page;
}

// Holds a draft field above the list of stored notes. The button calls onAddNote(), which stores
// the draft and empties the field; the list below is fed by `guestNotesModel` and can't be edited.
QWidget *GuestManagementWindow::createNotesTab()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = paddedColumn(page);

    auto *current = new FluentCard(tr("Aktuelle Notiz"), page);
    noteEdit = new QTextEdit;
    noteEdit->setPlaceholderText(tr("Notizen hier eingeben…"));
    noteEdit->setMinimumHeight(120);
    // Reacts to changes from code too, so setting or clearing the draft also calls
    // onFieldChanged().
    connect(noteEdit, &QTextEdit::textChanged, this, &GuestManagementWindow::onFieldChanged);
    current->addWidget(noteEdit);
    layout->addWidget(current);

    auto *buttonRow = new QHBoxLayout;
    addNoteButton = new QPushButton(tr("Notiz hinzufügen"), page);
    addNoteButton->setProperty("variant", QStringLiteral("subtle"));
    connect(addNoteButton, &QPushButton::clicked, this, &GuestManagementWindow::onAddNote);
    buttonRow->addWidget(addNoteButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    auto *history = new FluentCard(tr("Notizverlauf"), page);
    // Created before the table, which takes it as an argument. The window is its parent because a
    // view never owns its model.
    guestNotesModel = new GuestNotesModel(this);
    guestNotesTable = readOnlyTable("guestNotesTable", guestNotesModel, history);
    history->addWidget(guestNotesTable);
    // Only this card has a stretch factor, so the table gets the spare height and the draft keeps
    // its size.
    layout->addWidget(history, 1);
    return page;
}

// The filter combo and the table meet in refreshHistory(), which passes the chosen index and the
// current guest to `guestHistoryModel`.
QWidget *GuestManagementWindow::createHistoryTab()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = paddedColumn(page);

    auto *filter = new FluentCard(tr("Filter"), page);
    historyFilterCombo = new QComboBox;
    // The position is the meaning: refreshHistory() hands the bare index to the model, so "Alle"
    // is 0 and "Rechnungen" is 2. Reordering or inserting an entry has to be matched in the model.
    historyFilterCombo->addItems({tr("Alle"), tr("Buchungen"), tr("Rechnungen"), tr("Korrespondenz")});
    historyFilterCombo->setMinimumWidth(180);
    // Connected after the list is filled. The first addItems() changes the index, and
    // refreshHistory() would then run before the model further down is created.
    connect(historyFilterCombo, &QComboBox::currentIndexChanged, this, [this] { refreshHistory(); });
    auto *filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->addWidget(new QLabel(tr("Anzeigen:")));
    filterRow->addWidget(historyFilterCombo);
    filterRow->addStretch();
    filter->addLayout(filterRow);
    layout->addWidget(filter);

    auto *history = new FluentCard(tr("Verlauf"), page);
    guestHistoryModel = new GuestHistoryModel(this);
    guestHistoryTable = readOnlyTable("guestHistoryTable", guestHistoryModel, history);
    history->addWidget(guestHistoryTable);
    layout->addWidget(history, 1);
    return page;
}
