/*
 * Builds the page for the print settings group as a column of titled boxes and ties each control
 * to one key through the binders inherited from SettingsPage. Loading and collecting stay with
 * that base class, so the constructor only creates controls and binds them. Two spots go beyond
 * the usual binders: the paper combo, which stores item data instead of its text, and chooseLogo,
 * which fills a line edit from code and reports the edit itself.
 */
#include "settings_ui/printpage.h"

#include "settings_ui/pagelayout.h"
#include "ui/dialogprompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PrintPage::PrintPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::PrintSettings, SettingsCatalogue::printKeys(), parent)
{
    QVBoxLayout *column = PageLayout::insetScrollingColumn(this);

    // A single "&" would be taken for a shortcut mark and not shown.
    auto *texts = new QGroupBox(tr("Briefkopf & Fußzeile").replace(QLatin1Char('&'), QStringLiteral("&&")));
    auto *textForm = new QFormLayout(texts);
    auto *letterhead = bindLine(QStringLiteral("letterhead"), tr("z.B. Ihr Firmenname · Straße · PLZ Ort"));
    textForm->addRow(tr("Briefkopf:"), letterhead);
    auto *footer = bindLine(QStringLiteral("footer"), tr("z.B. Seite {page} von {total}"));
    textForm->addRow(tr("Fußzeile:"), footer);
    column->addWidget(texts);

    auto *fonts = new QGroupBox(tr("Schriftarten"));
    auto *fontForm = new QFormLayout(fonts);
    auto *family = new QComboBox;
    // The items go in before the binding connects the change signal, so the combo's jump to its
    // first item is no edit. A stored font that is not in this list leaves the combo on its
    // present item and stays stored until the user picks another.
    family->addItems({QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("Times New Roman"),
                      QStringLiteral("Georgia"), QStringLiteral("Verdana")});
    fontForm->addRow(tr("Schriftart:"), bindComboText(family, QStringLiteral("font_family")));
    // The spin box clamps what it is shown: a stored 20 appears as 16, yet 20 stays in the group
    // until the user changes the size.
    fontForm->addRow(tr("Schriftgröße:"), bindSpin(QStringLiteral("font_size"), 8, 16, tr(" pt")));
    column->addWidget(fonts);

    auto *margins = new QGroupBox(tr("Seitenränder"));
    auto *marginForm = new QFormLayout(margins);
    marginForm->addRow(tr("Rand (alle Seiten):"), bindSpin(QStringLiteral("margin"), 5, 50, tr(" mm")));
    column->addWidget(margins);

    auto *logo = new QGroupBox(tr("Firmenlogo"));
    auto *logoColumn = new QVBoxLayout(logo);
    logoColumn->addWidget(bindCheck(new QCheckBox(tr("Logo im Briefkopf anzeigen")), QStringLiteral("show_logo")));
    auto *logoRow = new QHBoxLayout;
    m_logoPath = bindLine(QStringLiteral("logo_path"), tr("Pfad zur Logodatei (PNG, JPG, SVG)"));
    auto *browse = new QPushButton(tr("Durchsuchen..."));
    connect(browse, &QPushButton::clicked, this, &PrintPage::chooseLogo);
    logoRow->addWidget(m_logoPath, 1);
    logoRow->addWidget(browse);
    logoColumn->addLayout(logoRow);
    column->addWidget(logo);

    auto *paperBox = new QGroupBox(tr("Papierformat"));
    auto *paperForm = new QFormLayout(paperBox);
    auto *paper = new QComboBox;
    paper->setObjectName(QStringLiteral("paper_size"));
    paper->addItem(tr("A4 (210 × 297 mm)"), QStringLiteral("A4"));
    paper->addItem(tr("A5 (148 × 210 mm)"), QStringLiteral("A5"));
    paper->addItem(tr("Letter (216 × 279 mm)"), QStringLiteral("Letter"));
    // The paper's name is stored, not the text shown; an unknown name
    // leaves the choice where it is.
    bind(QStringLiteral("paper_size"), [paper] { return paper->currentData(); },
         [paper](const QVariant &value) {
             const int index = paper->findData(value.toString(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
             if (index >= 0)
                 paper->setCurrentIndex(index);
         });
    connect(paper, &QComboBox::currentIndexChanged, this, [this] { touch(QStringLiteral("paper_size")); });
    paperForm->addRow(tr("Format:"), paper);
    column->addWidget(paperBox);
    column->addStretch();
}

void PrintPage::chooseLogo()
{
    // The dialog starts in the folder of the present file, so "img/logo.png" gives "img", or in
    // the home folder while the field is empty.
    const QString start = m_logoPath->text().isEmpty() ? QDir::homePath() : QFileInfo(m_logoPath->text()).path();
    const QString path = DialogPrompts::askOpenFile(this, tr("Logo auswählen"), start,
                                                    tr("Bilder (*.png *.jpg *.jpeg *.svg)"));
    if (path.isEmpty())
        return;
    m_logoPath->setText(path);
    // setText() from code neither emits textEdited nor leaves the field marked as modified, so the
    // binding would miss this change without an explicit touch.
    touch(QStringLiteral("logo_path"));
}
