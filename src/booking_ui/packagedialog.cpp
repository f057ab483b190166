#include "booking_ui/packagedialog.h"

#include "booking_ui/recorddialogframe.h"
#include "ui/amountspinbox.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>

PackageDialog::PackageDialog(DataStore *store, const Package *package, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_editing(package != nullptr)
{
    if (package)
        m_package = *package;
    setWindowTitle(m_editing ? tr("Paket bearbeiten") : tr("Neues Paket"));
    setupUi();
    if (m_editing)
        loadPackage();
}

void PackageDialog::setupUi()
{
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptPackage(); });
    m_nameEdit = new QLineEdit(this);
    form->addRow(tr("Name:"), m_nameEdit);
    m_descriptionEdit = new QTextEdit(this);
    m_descriptionEdit->setMaximumHeight(100);
    form->addRow(tr("Beschreibung:"), m_descriptionEdit);
    m_basePriceSpin = new AmountSpinBox(this);
    m_basePriceSpin->setRange(0.0, 100000.0);
    m_basePriceSpin->setDecimals(2);
    m_basePriceSpin->setSuffix(QStringLiteral(" €"));
    m_basePriceSpin->setValue(0.0);
    form->addRow(tr("Grundpreis:"), m_basePriceSpin);
}

void PackageDialog::loadPackage()
{
    m_nameEdit->setText(m_package.name);
    m_descriptionEdit->setPlainText(m_package.description);
    m_basePriceSpin->setValue(m_package.basePrice());
}

void PackageDialog::acceptPackage()
{
    m_package.name = m_nameEdit->text();
    m_package.description = m_descriptionEdit->toPlainText();
    m_package.setBasePrice(m_basePriceSpin->value());
    emit packageSaved(m_package);
    accept();
}
