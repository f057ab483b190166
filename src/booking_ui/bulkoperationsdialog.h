#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QTableWidgetItem>

#include "model/booking.h"

class DataStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The check-column item of the bulk table: user-checkable, unchecked.
class CheckableTableItem : public QTableWidgetItem
{
public:
    explicit CheckableTableItem(const QString &text);
    ~CheckableTableItem() override;
};

// Requests one action (status, delete, print, e-mail) for the ticked
// bookings. The receiver of a request does the work; it may name the
// outcome of each booking through `reportOutcome` while it handles the
// request (the request is emitted synchronously). The result line counts
// what really happened: bookings gone before the run are left out, and a
// status change or deletion nobody reported is read back from the model.
class BulkOperationsDialog : public QDialog
{
    Q_OBJECT

public:
    enum Action { StatusChange = 0, Delete = 1, Print = 2, Email = 3 };

    BulkOperationsDialog(DataStore *store, const QList<Booking> &bookings, QWidget *parent = nullptr);

    static QString statusText(int status);
    static QColor statusColor(int status);

    QList<int> selectedBookingIds() const;
    int currentAction() const;
    BookingStatus selectedStatus() const;

signals:
    void bulkStatusChangeRequested(const QList<int> &bookingIds, BookingStatus newStatus);
    void bulkDeleteRequested(const QList<int> &bookingIds);
    void bulkPrintRequested(const QList<int> &bookingIds);
    void bulkEmailRequested(const QList<int> &bookingIds);
    void operationFinished(bool success, const QString &message);

public slots:
    // For the receiver of a request: what became of one booking.
    void reportOutcome(int bookingId, bool done, const QString &reason = QString());

private slots:
    void onActionChanged(int index);
    void onSelectAllClicked();
    void onDeselectAllClicked();
    void onItemCheckChanged();
    void onExecuteClicked();
    void onHeaderCheckClicked();
    void onFilterTextChanged(const QString &text);

private:
    friend class TestBulkOperationsDialog;

    void setupUi();
    void prepareTable();
    void populateTable();
    void applyStyle();
    void updateSelectionCount();
    void updateActionControls();
    void setBusy(bool busy);
    void setProgressVisible(bool visible);
    void setAllChecked(Qt::CheckState state);
    QString guestName(const Booking &booking) const;
    QString roomName(const Booking &booking) const;

    void runStatusChange(const QList<int> &ids);
    void runDelete(const QList<int> &ids);
    void runPrint(const QList<int> &ids);
    void runEmail(const QList<int> &ids);
    // The shared run: progress, the re-check of each booking, the request,
    // then the result as it really came out.
    void run(Action action, const QList<int> &ids, BookingStatus newStatus = BookingStatus::Tentative);
    // Whether the booking ended as the action wanted, when nobody said so.
    bool readBackDone(Action action, int bookingId, BookingStatus newStatus) const;

    struct Outcome {
        bool done = false;
        QString reason;
    };

    DataStore *m_store;
    QList<Booking> m_bookings;
    bool m_busy = false;
    QHash<int, Outcome> m_reported;

    QLineEdit *m_filterEdit = nullptr;
    QPushButton *m_selectAllButton = nullptr;
    QPushButton *m_deselectAllButton = nullptr;
    QLabel *m_countLabel = nullptr;
    QTableWidget *m_table = nullptr;
    QCheckBox *m_headerCheck = nullptr;
    QComboBox *m_actionCombo = nullptr;
    QComboBox *m_statusCombo = nullptr;
    QPushButton *m_executeButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
};
