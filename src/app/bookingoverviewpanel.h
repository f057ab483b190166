#pragma once

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class DataStore;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class BookingOverviewModel;
class QSortFilterProxyModel;
class QAction;
class QTableView;

// The booking overview on the calendar page: the bookings of the model in
// pages of 50, narrowed by status, a search text and a date window, with
// the page shown written as CSV. It asks the main window for everything
// beyond its own list through its signals.
class BookingOverviewPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BookingOverviewPanel(QWidget *parent = nullptr);

    // The panel follows the model's changes; null empties the list.
    void setDataStore(DataStore *store);
    // Its "Neue Buchung" and "Einstellungen" buttons run these commands,
    // enabled as they are.
    void bindCommands(QAction *newBooking, QAction *settings);
    int page() const { return m_page; }
    DataStore *dataStore() const { return m_store; }
    // Its fixed sizes from their unscaled base, for the interface zoom.
    void applyScale(const std::function<int(int)> &scaled);

public slots:
    void refreshBookingOverview();
    void onBookingFilterChanged();
    void onBookingSearch();
    void onBookingPrevPage();
    void onBookingNextPage();
    void onFilterBookingsByDate();
    void onClearDateFilter();
    void onExportBookingOverview();
    void onBookingOverviewClicked(int row, int column);
    void onBookingOverviewDoubleClicked(int row, int column);
    void openSelectedOverviewBooking();

signals:
    void bookingActivated(int bookingId);
    void dateFocused(const QDate &date);

public:
    // Room for its bar, its paging line and six rows.
    QSize sizeHint() const override;
    // The same for so many rows.
    int heightForRows(int rows) const;

private:
    QPushButton *iconButton(int icon, const QString &toolTip);
    // Reads the query from the bar; with `keepAnchor` the page follows the
    // booking that headed it and the rows that stay are kept. Between
    // calls the list follows the model's changes itself.
    void fill(bool keepAnchor);
    void updatePaging();
    // The booking of a row as the view shows it (sorted).
    int bookingIdAt(int row) const;
    static void fitDateEdit(QDateEdit *edit, int width);
    void updateBarHeight();

    DataStore *m_store = nullptr;
    int m_page = 1;
    QScrollArea *m_barScroll = nullptr;
    QComboBox *m_statusCombo = nullptr;
    QComboBox *m_unitCombo = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QTableView *m_table = nullptr;
    BookingOverviewModel *m_rows = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_prevButton = nullptr;
    QPushButton *m_nextButton = nullptr;
};
