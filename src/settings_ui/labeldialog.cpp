/*
 * Asks for a label's name and colour and hands both back as text. It changes no label itself: the
 * caller runs the dialog and reads labelData after it was accepted.
 */
#include "settings_ui/labeldialog.h"

#include "model/referencerecords.h"
#include "settings_ui/colorswatchbutton.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// A null label means a new one. The label is read here and not kept, so it need not outlive the
// constructor.
LabelDialog::LabelDialog(const BookingLabel *label, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(label ? tr("Etikett bearbeiten") : tr("Neues Etikett"));
    setMinimumSize(400, 200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Name:")));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("labelName"));
    m_name->setPlaceholderText(tr("Etikett-Name eingeben..."));
    nameRow->addWidget(m_name);
    layout->addLayout(nameRow);

    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(tr("Farbe:")));
    // The starting colour of a new label, "#ff9800" as text.
    m_color = new ColorSwatchButton(QStringLiteral("label_color"), QColor(255, 152, 0), tr("Etikett-Farbe"));
    m_color->setMinimumSize(100, 40);
    colorRow->addWidget(m_color);
    colorRow->addStretch();
    layout->addLayout(colorRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Done last, because the fields have to exist before they can be filled.
    if (label) {
        m_name->setText(label->name);
        m_color->setColor(QColor(label->color));
    }
}

// An empty name is not held back: Ok accepts it, and the name comes back as an empty string.
QPair<QString, QString> LabelDialog::labelData() const
{
    return {m_name->text().trimmed(), m_color->color().name(QColor::HexRgb)};
}
