#pragma once

#include <QDialog>

#include "booking_ui/bookingwindowservices.h"
#include "model/booking.h"
#include "model/guest.h"
#include "model/modelchange.h"

class BookingCorrespondenceTreeModel;
class BookingPaymentListModel;
class BookingServiceListModel;
class GuestHistoryListModel;
class DataStore;
class ExtraServicesView;
class RecordWatch;
class StayForm;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTimeEdit;
class QModelIndex;
class QTreeView;

// The tabbed window of one booking. It works on its own copy of the
// booking; only a save writes the form back into the store. Copy and split
// change the store at once and close the window.
class BookingDetailWindow : public QDialog
{
    Q_OBJECT

public:
    // The services open the document editors and viewers and the guest chooser.
    BookingDetailWindow(DataStore *store, const Booking &booking, QWidget *parent = nullptr,
                        BookingWindowServices services = {});

    const Booking &workingBooking() const { return m_booking; }

public slots:
    // Escape, "Abbrechen" and the close button: asks first while the form
    // holds edits, the main contact chosen here included.
    void reject() override;

signals:
    void bookingUpdated(Booking booking);
    void bookingCopied(Booking booking);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class TestBookingDetailWindow;
    friend class TestBookingInvoiceCases;

    // Frame and overview.
    void setupUi();
    QWidget *createOverviewTab();
    QWidget *createPaymentsTab();
    QWidget *createServicesTab();
    QWidget *createCorrespondenceTab();
    QWidget *createGuestHistoryTab();
    void loadBooking();
    void updateWindowTitle();
    void updateSummary();
    void updateCheckInOutButtons();
    void checkIn();
    void checkOut();
    void setStatusAndSave(BookingStatus status, QTimeEdit *timeBox);
    void onTabChanged(int index);
    bool settingOn(const QString &key, bool fallback) const;

    // Saving and checks. An automatic save (tab change, close) never
    // writes over a state that changed elsewhere since the form was loaded.
    bool saveBooking(bool automatic = false);
    // The booking as the form shows it, over the working copy.
    Booking formBooking() const;
    bool hasEdits() const;
    void showStateNote(const QString &text);
    void saveAndClose();
    // Empty when the form may be saved, otherwise why not.
    QString formProblem() const;
    void checkOverbooking();
    void warnOnPriceChange(double price);
    void selectMainContact();
    void setMainContact(const Guest &guest);
    void applyContactDiscount();

    // Copy, split and export.
    void copyBooking();
    void splitBooking();
    void performSplit(int bookingId, const QDateTime &splitTime);
    void exportPdf();
    void exportICal();
    QString summaryHtml() const;
    QString guestName(int guestId) const;

    // The form dialogs of the tabs: a euro amount, a day, and OK/Cancel
    // with "PDF Export" where asked; true on OK.
    static QDoubleSpinBox *euroField(QWidget *parent, const QString &name);
    static QDateEdit *dayField(const QDate &day, QWidget *parent);
    bool runFormDialog(QDialog &dialog, QFormLayout *form, bool pdfExport);

    // Payments; the tables follow the model, the figures below them are set
    // here, on every change of the booking's records.
    void updatePaymentFigures();
    void addPayment();
    void deletePayment();

    // Services (bookingdetailwindow_services.cpp).
    void refreshServicesTable();
    void setStayPrice(double euros);
    void updatePriceFromRoomType();
    void onVatRateChanged(int index);
    void onAccommodationCellChanged(int row, int column);
    // A typed cell or a chosen unit of an extra service, stored at once.
    bool editExtraCell(int serviceId, int column, const QString &text);
    void onAgeDiscountCellChanged(int row, int column);
    void addService();
    void deleteService(int serviceId);

    // Correspondence (bookingdetailwindow_correspondence.cpp); the tree
    // follows the model.
    void openCorrespondenceEntry(const QModelIndex &index);
    // What the context menu offers for an entry, as (text, action); an
    // empty pair is a separator, an empty list no menu.
    QList<QPair<QString, QString>> correspondenceMenuEntries(const QModelIndex &index) const;
    void runCorrespondenceAction(int id, const QString &action);
    void showCorrespondenceMenu(const QPoint &position);
    void setInvoicePaidState(int invoiceId, const QString &action);
    void showInvoice(int invoiceId);
    void showOffer(int offerId);
    void showConfirmation(int confirmationId);
    bool autoSaveOnCorrespondence() const;
    void documentSaved(bool mayClose);
    void createOffer();
    void createConfirmation();
    void createInvoice();
    void createLetter();
    void editCorrespondence(int correspondenceId);

    DataStore *m_store = nullptr;
    BookingWindowServices m_services;
    Booking m_booking;

    QTabWidget *m_tabs = nullptr;
    // The stay: room, dates, times, status, persons, price and total.
    StayForm *m_stay = nullptr;
    QLineEdit *m_mainContactEdit = nullptr;
    QComboBox *m_currencyCombo = nullptr;
    QTextEdit *m_notesEdit = nullptr;
    QTextEdit *m_furtherNotesEdit = nullptr;
    QLabel *m_overbookingLabel = nullptr;
    QLabel *m_stateNoteLabel = nullptr;
    // The form as it was when last loaded or saved: a form that differs
    // holds edits. The watch follows the stored booking.
    Booking m_formBase;
    RecordWatch *m_watch = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_paidLabel = nullptr;
    QLabel *m_openLabel = nullptr;
    QLabel *m_servicesLabel = nullptr;
    QLabel *m_invoicesLabel = nullptr;
    QLabel *m_createdLabel = nullptr;
    // The guest's other bookings.
    GuestHistoryListModel *m_historyModel = nullptr;
    QTableView *m_historyTable = nullptr;
    QPushButton *m_checkInButton = nullptr;
    QPushButton *m_checkOutButton = nullptr;

    // The booking's payments and extra services; the payments show twice,
    // on their own tab and as down payments, each under its own headers.
    BookingPaymentListModel *m_paymentsModel = nullptr;
    BookingPaymentListModel *m_downPaymentsModel = nullptr;
    BookingServiceListModel *m_extrasModel = nullptr;
    QTableView *m_paymentsTable = nullptr;
    QLabel *m_paymentsPaidLabel = nullptr;
    QLabel *m_paymentsOpenLabel = nullptr;
    QComboBox *m_vatCombo = nullptr;
    QTabWidget *m_servicesTabs = nullptr;
    QTableWidget *m_accommodationTable = nullptr;
    ExtraServicesView *m_extrasTable = nullptr;
    QTableView *m_downPaymentTable = nullptr;
    QTableWidget *m_ageDiscountTable = nullptr;
    QPushButton *m_updatePriceButton = nullptr;
    QDoubleSpinBox *m_discountSpin = nullptr;
    QDoubleSpinBox *m_cityTaxSpin = nullptr;
    QLabel *m_cityTaxTotalLabel = nullptr;
    // Set while the services tab is filled: its handlers then do nothing.
    bool m_loadingServices = false;
    BookingCorrespondenceTreeModel *m_correspondenceModel = nullptr;
    QTreeView *m_correspondenceTree = nullptr;

};
