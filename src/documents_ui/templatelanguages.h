#pragma once

class QComboBox;

// The languages a template can be written in, shown by name with their
// code ("de", "en", "fr", "it") as item data, German first.
void addTemplateLanguages(QComboBox *combo);
