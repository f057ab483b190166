#pragma once

#include "settings/settingssnapshot.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class DataStore;
class QCloseEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class SettingsPage;

// The modal window "Einstellungen": a list of categories on the left, the
// chosen category's page on the right, a footer with status line and
// "OK", "Abbrechen" and "Anwenden". A page is built when its category is
// first chosen and shows the model's settings.
//
// Only what the user edits is stored: each edit restarts a short timer,
// and when it runs out the edited keys go into their settings groups and
// the data file is written through the owner's save path. Looking at
// pages stores nothing. Cancel puts back what the window stored since its
// last successful write and leaves everything else in the model alone.
class SettingsWindow : public QDialog
{
    Q_OBJECT

public:
    // What the owner's save of the data file gave.
    struct WriteResult {
        bool ok = false;
        // The new file was written but could not replace the data file.
        bool notActivated = false;
        QString error;
        QString targetPath;
    };
    // Writes the whole model to the data file; called on the GUI thread.
    using Writer = std::function<WriteResult()>;

    static constexpr int DefaultApplyDelayMs = 500;

    SettingsWindow(DataStore *store, Writer writer, QWidget *parent = nullptr);

    // How long after the last edit the window applies itself.
    void setApplyDelay(int milliseconds) { m_applyDelayMs = milliseconds; }
    int applyDelay() const { return m_applyDelayMs; }
    bool isDirty() const { return m_dirty; }
    // The page of the category at `row`, null until it was chosen.
    SettingsPage *page(int row) const;

signals:
    // Apply, OK or the close question's Apply: the values are in the model.
    void settingsApplied();

public slots:
    void markDirty();
    // Puts the edits into the model and writes the data file when there is
    // something unwritten.
    void persistSettings();
    void collectSettings();
    void loadAllSettings();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onApplyClicked();
    void onOkClicked();
    void onCancelClicked();
    void onCategoryChanged(int currentRow);

private:
    void setupUi();
    QWidget *createCategoryList();
    QWidget *createFooter();
    void createPage(int row);
    void updateApplyButton();
    // Ends the edit of the line edit the user is typing in, as leaving it
    // would, so that its text is applied with the rest.
    void endTypedEdit();
    // Takes back what was stored since the last successful write, and the
    // edits not stored yet.
    void discardUnwritten();

    DataStore *m_store = nullptr;
    Writer m_writer;
    int m_applyDelayMs = DefaultApplyDelayMs;

    bool m_loading = false;
    bool m_dirty = false;
    // Typed into a field that has not been left yet.
    bool m_typing = false;
    bool m_saving = false;

    QListWidget *m_categoryList = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    QLabel *m_placeholder = nullptr;
    QLabel *m_statusLabel = nullptr;
    QPushButton *m_applyButton = nullptr;
    QTimer *m_applyTimer = nullptr;
    QList<SettingsPage *> m_pages; // by category row, null until built

    SettingsSnapshot m_snapshot;
};
