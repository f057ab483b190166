/*
 * Builds the status strip, the document view and the button row of a viewer and hands back
 * pointers to them; the dialog's layout owns the arrangement, and the viewer fills the parts.
 */
#include "documents_ui/documentviewerframe.h"

#include "ui/thememanager.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

namespace DocumentViewerFrame {

Widgets build(QDialog *dialog)
{
    Widgets widgets;
    auto *layout = new QVBoxLayout(dialog);
    layout->setSpacing(10);
    layout->setContentsMargins(15, 15, 15, 15);
    widgets.status = new QLabel;
    widgets.status->setTextFormat(Qt::RichText);
    layout->addWidget(widgets.status);
    widgets.view = new QTextEdit;
    widgets.view->setReadOnly(true);
    layout->addWidget(widgets.view);
    widgets.buttons = new QHBoxLayout;
    layout->addLayout(widgets.buttons);
    return widgets;
}

void showStatus(QLabel *label, const QColor &colour, const QString &text)
{
    // Both places are filled in one pass, so a "%1" inside the text is left as it is. The colour
    // is written as hex: QColor(129, 199, 132) becomes #81c784.
    label->setText(QStringLiteral("<b>Status:</b> <span style='color: %1;'>%2</span>").arg(colour.name(), text));
    label->setStyleSheet(QStringLiteral("padding: 8px; background-color: #2d2d30; border-radius: 4px;"));
}

void addCloseButton(QDialog *dialog, QHBoxLayout *buttons)
{
    // The stretch has to come after the viewer's own buttons, so this call ends the row.
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Schließen"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(close);
}

bool screenIsDark()
{
    return ThemeManager::instance()->isDark();
}

} // namespace DocumentViewerFrame
