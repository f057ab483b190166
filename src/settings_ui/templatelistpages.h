#pragma once

#include "model/modelchange.h"
#include "settings_ui/settingspage.h"

class DocumentRecords;
class QComboBox;
class QPushButton;
class QTableView;
class RecordTableModel;

// "Rechnungsvorlagen", "E-Mail-Vorlagen" and "Brieflayout": records
// changed in the store at once; each change marks the window dirty so the
// data file is saved as after any other edit. An empty intro shows no text.
// The list follows the store, so a template changed elsewhere shows at once.
class TemplateListPage : public SettingsPage
{
    Q_OBJECT

public:
    void load() override;

protected:
    TemplateListPage(DataStore *store, ModelData::SettingsGroup group, QList<SettingsKey> catalogue,
                     const QString &title, const QString &intro, RecordTableModel *model, QWidget *parent);

    QTableView *table() const { return m_table; }
    RecordTableModel *model() const { return m_model; }
    QWidget *box() const { return m_box; }
    // The id of the current row, 0 without one.
    int currentId() const;
    // A record changed in the store: the window is to save it.
    void changed();
    // Runs `refill` whenever records of `kind` change, wherever: for the
    // choice of a default beside the list.
    void followChanges(ModelChange::Kind kind, std::function<void()> refill);

    // The current row's document template, edited in its dialog and stored
    // when accepted, or deleted.
    template<typename Dialog, typename Record>
    void editTemplate(const Record *(DocumentRecords::*find)(int) const,
                      bool (DocumentRecords::*update)(const Record &));
    void removeTemplate(bool (DocumentRecords::*remove)(int));

    virtual void refresh();
    virtual void add() = 0;
    virtual void edit() = 0;
    virtual void remove() = 0;

private:
    void selectionChanged();

    QWidget *m_box = nullptr;
    RecordTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_remove = nullptr;
};

// The invoice templates, and the default one in "invoice_settings".
class InvoiceTemplatePage : public TemplateListPage
{
    Q_OBJECT

public:
    explicit InvoiceTemplatePage(DataStore *store, QWidget *parent = nullptr);
    void load() override;
    QVariantMap takeEdits() override;
    bool hasEdits() const override;

protected:
    void refresh() override;
    void add() override;
    void edit() override;
    void remove() override;

private:
    int shownDefault() const;
    // The choice lists the templates the table shows.
    void refillChoice();

    QComboBox *m_default = nullptr;
    // The choice shows another default than the stored one (none, or one
    // no template has): the next collection stores what it shows.
    bool m_defaultDiffers = false;
};

class EmailTemplatePage : public TemplateListPage
{
    Q_OBJECT

public:
    explicit EmailTemplatePage(DataStore *store, QWidget *parent = nullptr);

protected:
    void add() override;
    void edit() override;
    void remove() override;
};
