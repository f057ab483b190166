#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// Look of generated documents: logo, colours, fonts, margins, header,
// footer, address block and number prefixes. Field names are the keys of
// its JSON object (an element of the data file's "document_defaults").
struct DocumentDesign {
    int id = 0;
    QString name;
    bool is_default = false;
    bool is_active = true;
    QString logo_path;
    int logo_width = 80;
    int logo_height = 40;
    QString logo_align = QStringLiteral("left");
    QString primary_color = QStringLiteral("#2C5282");
    QString secondary_color = QStringLiteral("#4A5568");
    QString text_color = QStringLiteral("#1A202C");
    QString background_color = QStringLiteral("#FFFFFF");
    QString font_family = QStringLiteral("Arial");
    int font_size_body = 11;
    int font_size_header = 14;
    int font_size_subheader = 12;
    bool use_serif_font = false;
    int margin_top = 20;
    int margin_bottom = 20;
    int margin_left = 25;
    int margin_right = 20;
    bool show_header = true;
    int header_height = 30;
    QString header_line1;
    QString header_line2;
    QString header_line3;
    bool header_show_logo = true;
    bool header_show_contact = true;
    bool show_footer = true;
    int footer_height = 15;
    QString footer_text;
    bool footer_show_page_numbers = true;
    bool footer_show_date = false;
    int address_block_top = 50;
    int address_block_left = 25;
    bool address_block_show_return_address = true;
    QString return_address;
    QString invoice_prefix = QStringLiteral("RE-");
    QString offer_prefix = QStringLiteral("AN-");
    QString confirmation_prefix = QStringLiteral("BE-");
    QString reminder_prefix = QStringLiteral("MA-");
    QDateTime created_at;
    QDateTime updated_at;

    // All 41 value keys, plus the two time stamps only when set (ISO 8601).
    QJsonObject toJson() const;
    static QJsonObject toJson(const DocumentDesign &design);

    // Starts from the defaults; a member of the wrong JSON type (a string
    // holding digits, a fraction, 0/1 for a flag) keeps the default.
    static DocumentDesign fromJson(const QJsonObject &object);
};

bool operator==(const DocumentDesign &a, const DocumentDesign &b);
bool operator!=(const DocumentDesign &a, const DocumentDesign &b);
