#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QTime>
#include <QDialog>

#include "booking_ui/bookingwindowservices.h"
#include "model/booking.h"
#include "model/guest.h"

class BookingCorrespondenceListModel;
class BookingGuestListModel;
class BookingPaymentListModel;
class BookingServiceListModel;
class DataStore;
class ExtraServicesView;
class LazyPage;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTabWidget;
class QTextEdit;
class QTimeEdit;
class QVBoxLayout;
class QWidget;
class StayForm;
struct StayValues;

// The modal editor of one booking. Without a booking it enters a new one
// in the full form; with a booking it edits a copy of it in the compact
// form. Save checks the period, the main contact, the room and the room's
// availability before anything reaches the model.
//
// Widget members are owned by their parent widgets; each stays null until
// the page that holds it is built, and each form exists only in its own
// mode, so every use tests its widget first.
//
// The definition is split by concern: bookingdialog.cpp (frame, presets,
// save), bookingdialog_newform.cpp (the new-booking pages),
// bookingdialog_lists.cpp (list fillers, small slots, main contact),
// bookingdialog_editform.cpp (the compact form of an existing booking),
// bookingdialog_services.cpp (the services page),
// bookingdialog_guests.cpp (further guests and the registration form),
// bookingdialog_correspondence.cpp (letters, invoices, overview) and
// bookingdialog_summary.cpp (the amount summary).
class BookingDialog : public QDialog
{
    Q_OBJECT

public:
    // The services open the document editors and the guest chooser.
    BookingDialog(DataStore *store, const Booking *booking, QWidget *parent = nullptr,
                  BookingWindowServices services = {});
    ~BookingDialog() override;

    void setInitialValues(int roomId, const QDate &arrival, const QDate &departure);

    const Booking &workingBooking() const { return booking; }
    const Guest &mainContact() const { return mainGuest; }
    bool isEditMode() const { return editMode; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void bookingSaved(const Booking &booking);

public slots:
    void acceptBooking();
    // Escape, "Abbrechen" and the close button: asks first while the form
    // holds what Save would store and the booking has not, a chosen main
    // contact included.
    void reject() override;
    // Asks, then refills the compact form from the working copy.
    void resetForm();
    void onDataChanged();
    void updateSummary();
    // The add-service form of the services page.
    void addService();
    void onGroupChanged();
    void onPackageChanged();
    void onAgentChanged();
    void addNewGuest();
    void refreshAllTabs();
    // "Preis aktualisieren": the price base less the reduction. The base is
    // the room type's rate for the stay (base price and seasons); without
    // one, the price as loaded or as last typed, so pressing twice gives
    // the same price.
    void updatePriceFromRoomType();

private slots:
    // Document commands reached through the meta-object interface; each
    // opens its editor for the saved booking.
    void createOffer();
    void createConfirmation();
    void createDownPaymentInvoice();
    void createCorrespondenceFromButton();
    // New group or package through its form, stored and chosen in the list.
    void createNewGroup();
    void createNewPackage();

private:
    friend class TestBookingDialog;
    friend class TestBookingInvoiceCases;

    void setupUi();
    void createGeneralTab();
    QWidget *createBookingTab();
    QWidget *createLabelingTab(QWidget *parent);
    QWidget *createInterfacesTab(QWidget *parent);
    // The compact form of an existing booking and the further pages; their
    // contents join with the pages for services, guests, correspondence
    // and the overview.
    QWidget *createEditForm();
    void loadBooking();
    // The guest lines of the compact form's guest box (a hint while there
    // is no guest), above its choose button.
    void fillGuestInfo(const Guest *guest);
    // "Nr. / room / guest / TSE" of the compact form.
    QString editTitle() const;
    // The working copy follows the stay form as it changes.
    void followStay();
    // The models of the booking's records for the pages of a stored booking.
    void followRecords();
    // A page of the stored booking's tabs: `layout` gets its column. Until
    // the booking is stored `unsavedHint` alone fills it, and `layout`
    // stays null. The page is made in the dialog's tab widget.
    QWidget *storedBookingPage(QWidget *parent, bool stored, const QString &unsavedHint, QVBoxLayout **layout);
    QWidget *lazyPage(QWidget *(BookingDialog::*build)(QWidget *));
    QWidget *createServicesTab(QWidget *parent);
    // "Leistungen" opens on "Unterkunft"; its other pages are made when
    // turned to or asked for.
    QWidget *createExtrasPage(QWidget *parent);
    QWidget *createPaymentsPage(QWidget *parent);
    QWidget *createCityTaxPage(QWidget *parent);
    // The services page's widget pointers, null until it is made anew.
    void forgetServicesPage();
    // A page inside "Leistungen", made now with the page around it if they
    // are not yet; null where the booking has no such page.
    QWidget *builtServicePage(LazyPage *BookingDialog::*page);
    ExtraServicesView *extrasView();
    QTableView *paymentsView();
    QDoubleSpinBox *cityTaxInput();
    QLabel *cityTaxTotal();
    QWidget *createGuestsTab(QWidget *parent);
    QWidget *createCorrespondenceTab(QWidget *parent);
    QWidget *createOverviewTab(QWidget *parent);

    // The services page.
    void refreshServicesTable();
    void fillCityTax();
    void onAccommodationCellChanged(int row, int column);
    // A typed cell of an extra service; true when it was stored.
    bool editExtraCell(int serviceId, int column, const QString &text);
    void onAgeDiscountCellChanged(int row, int column);
    void onVatRateChanged(int index);
    void onCityTaxChanged(double euros);
    void onExtraPriceUnitChanged(int serviceId, const QString &unit);
    void removeSelectedService();
    void addPayment();
    void removeSelectedPayment();
    // A typed cell the page cannot take: say why next to it.
    void showRefusedCell(QTableView *table, int row, int column);

    // The further-guests page (bookingdialog_guests.cpp).
    void addAdditionalGuest();
    void editAdditionalGuest();
    void removeAdditionalGuest();
    void printRegistrationForm();
    // The registration form of every guest of the stay as an HTML page;
    // every value from the records is escaped.
    QString registrationFormHtml(const QList<Guest> &guests, const QString &roomText) const;
    // The booking-guest id of the current row; 0 when there is none, after
    // asking for a choice when no row is current.
    int selectedAdditionalGuestId();

    void populateGroups();
    void populatePackages();
    void populateAgents();
    void onGuestChosen(const Guest &guest);

    // "Zimmer belegt" question naming the guest and dates of the stay in the way.
    QString collisionQuestion(int blockingId) const;
    // What Save's checks settle: the room and the stay as the form gives it.
    struct StayChoice {
        int roomId = 0;
        QDateTime start;
        QDateTime end;
        QTime checkIn;
        QTime checkOut;
    };
    // Save's checks in their order, each with its message or question;
    // false when one stops the save.
    bool runSaveChecks(StayChoice &choice);

    // The correspondence page (bookingdialog_correspondence.cpp).
    void addCorrespondence();
    void createInvoice();
    void setInvoicePaidState(int invoiceId, const QString &action);
    void showCorrespondenceMenu(const QPoint &position);
    // The paid-state entries the list's menu offers at a position, as
    // (text, action); empty where no menu opens.
    QList<QPair<QString, QString>> invoiceMenuActions(const QPoint &position) const;
    // Opens a document editor for the saved booking: in new mode
    // `unsavedText` is shown instead, and a missing editor is named.
    bool openDocument(BookingDocuments::Kind kind, const QString &unsavedText);
    // After a document from the dialog is saved: summary and pages.
    void refreshAfterDocument();

    // Values only the new-booking form holds, each taken where its input
    // exists; the target keeps the others.
    void takeNewFormValues(Booking &target) const;
    // The booking as Save would store it from the form as it now stands.
    Booking formBooking() const;
    bool hasEdits() const;

    // The save after its checks, steps that write to the model; false,
    // having said why, when nothing was stored.
    bool storeBooking(int roomId, const QDateTime &start, const QDateTime &end,
                      const QTime &checkIn, const QTime &checkOut);
    // Save without closing, for a document made from the stored booking.
    bool storeForDocument();

    DataStore *dataStore = nullptr;
    BookingWindowServices windowServices;
    Booking booking;
    Guest mainGuest;
    bool editMode = false;

    // Frame.
    QTabWidget *tabWidget = nullptr;
    QWidget *generalTab = nullptr;
    QTabWidget *bookingTabs = nullptr;
    QWidget *servicesTab = nullptr;
    QWidget *guestsTab = nullptr;
    QWidget *correspondenceTab = nullptr;
    QWidget *overviewTab = nullptr;

    // The stay of either form.
    StayForm *stayForm = nullptr;

    // New-booking form.
    QWidget *bookingPage = nullptr;
    QLineEdit *mainContactEdit = nullptr;
    QComboBox *noteTemplateCombo = nullptr;
    QTextEdit *notesEdit = nullptr;
    QTextEdit *furtherNotesEdit = nullptr;
    QCheckBox *selfGuestCheckBox = nullptr;
    QComboBox *languageCombo = nullptr;
    QComboBox *commissionChoiceCombo = nullptr;
    QCheckBox *fixPeriodCheckBox = nullptr;
    QCheckBox *fixRoomCheckBox = nullptr;
    QDoubleSpinBox *childDiscountSpinBox = nullptr;
    QDoubleSpinBox *cityTaxSpinBox = nullptr;
    QComboBox *groupCombo = nullptr;
    QComboBox *packageCombo = nullptr;
    QComboBox *agentCombo = nullptr;
    QDoubleSpinBox *commissionRateSpinBox = nullptr;
    QLabel *openServicesLabel = nullptr;
    QLabel *totalLabel = nullptr;
    QLabel *invoicedLabel = nullptr;
    QLabel *openAmountLabel = nullptr;
    QLabel *paidInvoicesLabel = nullptr;
    QLabel *createdLabel = nullptr;

    // Existing-booking form.
    QLabel *headerLabel = nullptr;
    QGroupBox *guestInfoBox = nullptr;
    // The guest lines' values: Name, E-Mail, Telefon, Adresse.
    QLabel *guestLineLabels[4] = {};
    QPushButton *chooseGuestButton = nullptr; // only for a stay stored without a guest
    // What "Preis aktualisieren" reduces when the room type gives no rate.
    qint64 priceBaseCents = 0;
    // The stay as last loaded; a reset takes the compact form back to it.
    Booking formBaseline;
    // What Save would have stored when the form was last filled; leaving
    // with anything else asks first.
    Booking leaveBaseline;

    // Services page of an existing booking.
    QTabWidget *servicesTabs = nullptr;
    QPushButton *updatePriceButton = nullptr;
    QComboBox *priceBaseCombo = nullptr;
    QComboBox *discountModeCombo = nullptr;
    QDoubleSpinBox *discountPercentSpinBox = nullptr;
    QTableWidget *accommodationTable = nullptr;
    LazyPage *extrasPage = nullptr;
    LazyPage *paymentsPage = nullptr;
    LazyPage *cityTaxPage = nullptr;
    ExtraServicesView *extrasTable = nullptr;
    QTableView *downPaymentsTable = nullptr;
    QTableWidget *ageDiscountTable = nullptr;
    QComboBox *vatCombo = nullptr;
    QDoubleSpinBox *cityTaxPerNightSpinBox = nullptr;
    QLabel *cityTaxTotalLabel = nullptr;
    // Set while the page is being filled; the cell handlers ignore it.
    bool updatingServices = false;

    // Further-guests page of an existing booking.
    QTableView *additionalGuestsTable = nullptr;

    // Correspondence page of an existing booking.
    QTableView *correspondenceTable = nullptr;

    // The booking's records as the pages of an existing booking list
    // them; they outlive the pages, which are built anew after a document.
    BookingServiceListModel *extrasModel = nullptr;
    BookingPaymentListModel *paymentsModel = nullptr;
    BookingCorrespondenceListModel *correspondenceModel = nullptr;
    BookingGuestListModel *guestsModel = nullptr;
};
