#pragma once

#include <QDialog>

#include "model/referencerecords.h"

class DataStore;
class QDoubleSpinBox;
class QLineEdit;
class QTextEdit;

// Creates or edits one package. It stores nothing: the caller reads the
// finished package back with `package` after an accepted run.
class PackageDialog : public QDialog
{
    Q_OBJECT

public:
    PackageDialog(DataStore *store, const Package *package, QWidget *parent = nullptr);

    Package package() const { return m_package; }

signals:
    void packageSaved(const Package &package);

private slots:
    void acceptPackage();

private:
    friend class TestPackageDialog;

    void setupUi();
    void loadPackage();

    DataStore *m_store;
    Package m_package;
    bool m_editing;
    QLineEdit *m_nameEdit = nullptr;
    QTextEdit *m_descriptionEdit = nullptr;
    QDoubleSpinBox *m_basePriceSpin = nullptr;
};
