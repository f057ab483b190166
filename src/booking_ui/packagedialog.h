#pragma once

#include "booking_ui/recordformdialog.h"

#include "model/referencerecords.h"

class QDoubleSpinBox;
class QLineEdit;
class QTextEdit;

// Creates or edits one package. It stores nothing: the caller reads the
// finished package back with `package` after an accepted run.
class PackageDialog : public RecordFormDialog<Package>
{
    Q_OBJECT

public:
    PackageDialog(DataStore *store, const Package *package, QWidget *parent = nullptr);

    Package package() const { return m_record; }

signals:
    void packageSaved(const Package &package);

private slots:
    void acceptPackage();

private:
    friend class TestPackageDialog;

    void setupUi();
    void loadPackage();

    QLineEdit *m_nameEdit = nullptr;
    QTextEdit *m_descriptionEdit = nullptr;
    QDoubleSpinBox *m_basePriceSpin = nullptr;
};
