/*
 * Appends translated names with untranslated codes, so a choice should be stored by its item data
 * and not by its text; filling the same box twice would list the languages twice.
 */
#include "documents_ui/templatelanguages.h"

#include <QComboBox>
#include <QCoreApplication>

void addTemplateLanguages(QComboBox *combo)
{
    combo->addItem(QCoreApplication::translate("TemplateLanguages", "Deutsch"), QStringLiteral("de"));
    combo->addItem(QCoreApplication::translate("TemplateLanguages", "Englisch"), QStringLiteral("en"));
    combo->addItem(QCoreApplication::translate("TemplateLanguages", "Französisch"), QStringLiteral("fr"));
    combo->addItem(QCoreApplication::translate("TemplateLanguages", "Italienisch"), QStringLiteral("it"));
}
