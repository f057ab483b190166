#pragma once

#include "model/globalsearchindex.h"

#include <QDialog>
#include <QPointer>

#include <thread>
#include <utility>
#include <vector>

class DataStore;
class GlobalSearchResultModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

// One term searched at once in the guests, bookings, rooms and invoices of
// the model, the hits in four tabs. Opening a hit emits its id and closes
// the dialog. Reads the model only.
class GlobalSearchDialog : public QDialog
{
    Q_OBJECT

public:
    GlobalSearchDialog(DataStore *store, QWidget *parent = nullptr);
    ~GlobalSearchDialog() override;

    static constexpr int DebounceMs = 300;

    QTableView *table(int tab) const;
    // Puts the text into the search field, which searches after the pause
    // as typed text does; typing goes on at its end.
    void setSearchText(const QString &text);

signals:
    void guestSelected(int guestId);
    void bookingSelected(int bookingId);
    void roomSelected(int roomId);
    void invoiceSelected(int invoiceId);

public slots:
    void performSearch();
    void onResultDoubleClicked(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateTitles(int total);
    static void fitColumns(QTableView *view, bool shown);
    // Each tab's column and direction, as the index's build orders them.
    std::vector<std::pair<int, Qt::SortOrder>> sortOrders() const;
    // Builds the index from the copies taken, and each tab's order; on the
    // builder thread or, with none running, on this one.
    void buildIndex(const std::vector<std::pair<int, Qt::SortOrder>> &orders);

    QPointer<DataStore> m_dataStore;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTimer *m_searchTimer = nullptr;
    QTableView *m_tables[GlobalSearchIndex::KindCount] = {};
    GlobalSearchResultModel *m_models[GlobalSearchIndex::KindCount] = {};
    GlobalSearchIndex m_index;
    bool m_indexStale = true; // the model changed since the index was built
    std::thread m_building;    // the index's first build, from the opening on
};
