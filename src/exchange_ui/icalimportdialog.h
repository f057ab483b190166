#pragma once

#include "exchange/icalimporter.h"

#include <QDialog>
#include <QList>

#include <functional>

class DataStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableWidget;

// Picks an iCalendar file, previews its events (dates, name, status,
// source, a room choice per row, duplicate mark) and books them as guests and
// bookings. Accepted once at least one booking was made; it saves nothing
// and writes no audit entry, that is its opener's business.
class ICalImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ICalImportDialog(DataStore *store, QWidget *parent = nullptr);

    // Stands in for the system's file-open dialog of this dialog (tests);
    // an empty asker brings the real dialog back. Returns the chosen path
    // or empty.
    using FileAsker = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    void setFileAsker(FileAsker asker) { m_fileAsker = std::move(asker); }

signals:
    // Bookings were made from the file at `source`; a cancelled or empty
    // import says nothing.
    void imported(const QString &source, int bookings);

private slots:
    void onBrowseClicked();
    void onImportClicked();
    void onRoomChanged(int row, int roomId);

private:
    void setupUi();
    void loadFile(const QString &path);
    void populatePreview();
    void updateSummary(int total, int duplicates, int importable);
    QString duplicateToolTip(const ICalImportEvent &event) const;
    // The count and the names of the events that cannot be imported, on
    // a line of their own; empty when there are none.
    QString unreadableReport() const;

    DataStore *m_store = nullptr;
    FileAsker m_fileAsker;
    ICalImporter m_importer;
    QList<ICalImportEvent> m_events;
    QStringList m_unreadable; // "<name>: <reason>" of the events left out

    QLineEdit *m_pathEdit = nullptr;
    QPushButton *m_browseButton = nullptr;
    QCheckBox *m_skipDuplicates = nullptr;
    QComboBox *m_defaultRoom = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_statusLabel = nullptr;
    QPushButton *m_importButton = nullptr;
    // "(unbekannt)" and the active rooms, for the room choice of every row.
    QStandardItemModel *m_roomChoices = nullptr;
    bool m_filling = false; // the preview is being built: no room was chosen
};
