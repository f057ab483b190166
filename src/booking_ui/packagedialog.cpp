/*
 * Edits a package's name, description and base price in a small form. The fields work on m_record,
 * the copy held by the base class: loadPackage fills them from it, and acceptPackage writes them
 * back on OK and emits the result.
 */
#include "booking_ui/packagedialog.h"

#include "booking_ui/recorddialogframe.h"
#include "ui/amountspinbox.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>

PackageDialog::PackageDialog(DataStore *store, const Package *package, QWidget *parent)
    : RecordFormDialog(store, package, parent)
{
    setWindowTitle(m_editing ? tr("Paket bearbeiten") : tr("Neues Paket"));
    setupUi();
    // setupUi has to run first, because it creates the fields that are filled here.
    if (m_editing)
        loadPackage();
}

void PackageDialog::setupUi()
{
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptPackage(); });
    m_nameEdit = new QLineEdit(this);
    form->addRow(tr("Name:"), m_nameEdit);
    m_descriptionEdit = RecordDialogFrame::textField(100, this);
    form->addRow(tr("Beschreibung:"), m_descriptionEdit);
    m_basePriceSpin = RecordDialogFrame::euroField(0.0, 0.0, this);
    form->addRow(tr("Grundpreis:"), m_basePriceSpin);
}

void PackageDialog::loadPackage()
{
    m_nameEdit->setText(m_record.name);
    m_descriptionEdit->setPlainText(m_record.description);
    m_basePriceSpin->setValue(m_record.basePrice());
}

void PackageDialog::acceptPackage()
{
    m_record.name = m_nameEdit->text();
    m_record.description = m_descriptionEdit->toPlainText();
    m_record.setBasePrice(m_basePriceSpin->value());
    // Members the form does not show keep the values of the copied record.
    emit packageSaved(m_record);
    accept();
}
