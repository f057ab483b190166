// The pages of a new booking: the full form "Buchung" and two pages that
// hold nothing yet.

#include "booking_ui/bookingdialog.h"
#include "booking_ui/stayform.h"
#include "ui/amountspinbox.h"

#include "ui/iconfont.h"
#include "ui/tabpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// A captioned row: the caption, the widgets, then a stretch.
QHBoxLayout *addRow(QVBoxLayout *column, const QString &caption, std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    if (!caption.isEmpty())
        row->addWidget(new QLabel(caption));
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    // The stretch takes the spare width, so the widgets stay together on the left.
    row->addStretch();
    column->addLayout(row);
    return row;
}

// Makes an input that is never placed in a layout. It is a child of the page, which deletes it,
// and the explicit hide() keeps it from appearing in the page's corner when the page is shown.
QDoubleSpinBox *hiddenAmountInput(QWidget *page, double maximum)
{
    auto *spin = new AmountSpinBox(page);
    spin->setRange(0.0, maximum);
    spin->setDecimals(2);
    spin->setValue(0.0);
    spin->hide();
    return spin;
}

// The one entry added here has no item data, so currentData().toInt() reads as 0, meaning no
// choice. populateAgents() also relies on finding just this entry in a list not yet filled.
QComboBox *hiddenListInput(QWidget *page, const QString &placeholder)
{
    auto *combo = new QComboBox(page);
    combo->addItem(placeholder);
    combo->hide();
    return combo;
}

// With stretchLast the value follows its caption directly, as in the icon lines. Otherwise the
// stretch sits between them and pushes the value to the right edge, so that the amounts line up.
QHBoxLayout *summaryRow(QVBoxLayout *box, QLabel *caption, QLabel *value, bool stretchLast)
{
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    if (stretchLast) {
        row->addWidget(value);
        row->addStretch();
    } else {
        row->addStretch();
        row->addWidget(value);
    }
    box->addLayout(row);
    return row;
}

} // namespace

// Takes the stay form and two columns from StayPage, puts the notes on the left and the options
// and summary on the right, then adds the hidden inputs. Signals of the stay form and the amounts
// are connected near the end, once the widgets their slots may touch exist.
QWidget *BookingDialog::createBookingTab()
{
    bookingPage = TabPage::create(bookingTabs);
    const StayPage parts = StayPage::build(bookingPage, dataStore);
    // The chosen guest comes back through onGuestChosen(), which writes the name into
    // mainContactEdit.
    connect(parts.contactButton, &QPushButton::clicked, this, &BookingDialog::addNewGuest);
    mainContactEdit = parts.contactEdit;
    // From here on the dialog's eventFilter() sees the events of this field before the field does.
    mainContactEdit->installEventFilter(this);
    // Must be set before the package list is connected, because onPackageChanged() reads and
    // writes the price through stayForm.
    stayForm = parts.form;
    QVBoxLayout *left = parts.left;
    QVBoxLayout *right = parts.right;

    left->addWidget(new QLabel(tr("Buchungsnotizen:"), bookingPage));
    noteTemplateCombo = new QComboBox(bookingPage);
    // The first entry is blank, so no template is preselected.
    noteTemplateCombo->addItems({QString(), tr("Standard Notiz"), tr("Sonderwünsche"), tr("Probleme"),
                                 tr("Zahlungserinnerung")});
    noteTemplateCombo->setCurrentIndex(0);
    noteTemplateCombo->setMinimumWidth(200);
    addRow(left, tr("Notiz hinzufügen:"), {noteTemplateCombo});

    notesEdit = parts.addNotesEdit(tr("Buchungsnotizen..."), bookingPage);
    left->addWidget(new QLabel(tr("Weitere Notizen:"), bookingPage));
    furtherNotesEdit = parts.addNotesEdit(tr("Weitere Notizen..."), bookingPage);
    // Keeps the notes at the top of the column when the page is taller than its content.
    left->addStretch();

    // Right column.
    selfGuestCheckBox = new QCheckBox(tr("Ist selbst Gast"), bookingPage);
    right->addWidget(selfGuestCheckBox);

    languageCombo = new QComboBox(bookingPage);
    languageCombo->addItems({tr("Deutsch (Standard)"), QStringLiteral("English"), QStringLiteral("Français"),
                             QStringLiteral("Español"), QStringLiteral("Italiano"),
                             QStringLiteral("Nederlands")});
    languageCombo->setCurrentIndex(0);
    languageCombo->setMinimumWidth(250);
    addRow(right, tr("Sprache:"), {languageCombo});

    commissionChoiceCombo = new QComboBox(bookingPage);
    commissionChoiceCombo->addItems({tr("ohne"), tr("Quelmont Online-Buchungssystem (0%)"),
                                     QStringLiteral("5%"), QStringLiteral("10%"), QStringLiteral("15%"),
                                     QStringLiteral("20%"), tr("Andere")});
    commissionChoiceCombo->setCurrentIndex(0);
    commissionChoiceCombo->setMinimumWidth(250);
    addRow(right, tr("Vermittlerprovision:"), {commissionChoiceCombo});

    fixPeriodCheckBox = new QCheckBox(tr("Zeitraum"), bookingPage);
    fixRoomCheckBox = new QCheckBox(tr("Mieteinheit"), bookingPage);
    addRow(right, tr("Fixieren:"), {fixPeriodCheckBox, fixRoomCheckBox});

    // Inputs without a place on this page; the save reads them, so a new
    // booking takes their initial values (prices are set on the booking
    // once it exists).
    childDiscountSpinBox = hiddenAmountInput(bookingPage, 100.0);
    cityTaxSpinBox = hiddenAmountInput(bookingPage, 100.0);
    groupCombo = hiddenListInput(bookingPage, tr("Keine Gruppe"));
    populateGroups();
    // Connected after the first fill. Later refills block the combo's signals, so the slot runs
    // for an actual change of choice and not for the rebuilding of the list.
    connect(groupCombo, &QComboBox::currentIndexChanged, this, &BookingDialog::onGroupChanged);
    packageCombo = hiddenListInput(bookingPage, tr("Kein Paket"));
    populatePackages();
    connect(packageCombo, &QComboBox::currentIndexChanged, this, &BookingDialog::onPackageChanged);
    agentCombo = hiddenListInput(bookingPage, tr("Kein Vermittler"));
    // The agents are added without blocking signals, but behind the placeholder, so the current
    // index stays 0.
    populateAgents();
    connect(agentCombo, &QComboBox::currentIndexChanged, this, &BookingDialog::onAgentChanged);
    // A percentage from 0 to 100. onAgentChanged() overwrites it with the rate of the chosen
    // agent.
    commissionRateSpinBox = hiddenAmountInput(bookingPage, 100.0);
    commissionRateSpinBox->setSuffix(QStringLiteral(" %"));

    // Summary box.
    auto *summary = new QFrame(bookingPage);
    auto *box = new QVBoxLayout(summary);
    box->setSpacing(10);

    auto *warningIcon = new QLabel(IconFont::glyph(IconFont::Icon::Warning), summary);
    IconFont::apply(warningIcon, 11);
    warningIcon->setObjectName(QStringLiteral("warning"));
    openServicesLabel = new QLabel(tr("1 offene Leistung vorhanden"), summary);
    // Passing true keeps the text right beside its icon.
    summaryRow(box, warningIcon, openServicesLabel, true);

    totalLabel = new QLabel(QStringLiteral("392,00 €"), summary);
    totalLabel->setProperty("variant", QStringLiteral("title"));
    summaryRow(box, new QLabel(tr("Gesamt:"), summary), totalLabel, false);

    invoicedLabel = new QLabel(QStringLiteral("0,00 €"), summary);
    summaryRow(box, new QLabel(tr("Abgerechnet:"), summary), invoicedLabel, false);

    openAmountLabel = new QLabel(QStringLiteral("392,00 €"), summary);
    openAmountLabel->setObjectName(QStringLiteral("error"));
    summaryRow(box, new QLabel(tr("Noch abzurechnen:"), summary), openAmountLabel, false);

    auto *accentIcon = new QLabel(IconFont::glyph(IconFont::Icon::InvoicesPaid), summary);
    IconFont::apply(accentIcon, 11);
    accentIcon->setObjectName(QStringLiteral("accent"));
    paidInvoicesLabel = new QLabel(tr("0 von 0 Rechnungen bezahlt"), summary);
    summaryRow(box, accentIcon, paidInvoicesLabel, true);

    // This is the moment the page is built, formatted once; the text does not run on while the
    // dialog stays open.
    createdLabel = new QLabel(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                              summary);
    summaryRow(box, new QLabel(tr("Angelegt am:"), summary), createdLabel, false);
    right->addWidget(summary);
    right->addStretch();

    // Change signals.
    connect(stayForm, &StayForm::valuesChanged, this, &BookingDialog::updateSummary);
    // Child discount and city tax go to updateSummary(), like the stay values. The commission rate
    // and the notes below go to onDataChanged() instead.
    connect(childDiscountSpinBox, &QDoubleSpinBox::valueChanged, this, &BookingDialog::updateSummary);
    connect(cityTaxSpinBox, &QDoubleSpinBox::valueChanged, this, &BookingDialog::updateSummary);
    connect(commissionRateSpinBox, &QDoubleSpinBox::valueChanged, this, &BookingDialog::onDataChanged);
    connect(notesEdit, &QTextEdit::textChanged, this, &BookingDialog::onDataChanged);
    connect(furtherNotesEdit, &QTextEdit::textChanged, this, &BookingDialog::onDataChanged);

    // The initial values were set before the signals were connected, so the summary has to be
    // asked for once by hand.
    updateSummary();
    return bookingPage;
}

// The page belongs to the given parent, and the layout attaches itself to the page through its
// constructor. Nothing is kept in a member, so no other method depends on this page.
QWidget *BookingDialog::createLabelingTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Beschriftung - In Entwicklung"), page));
    return page;
}

// Built like the labelling page: owned by the parent, with no member pointing to it.
QWidget *BookingDialog::createInterfacesTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Schnittstellen - In Entwicklung"), page));
    return page;
}
