#pragma once

#include "model/fieldtable.h"
#include "model/recordkeys.h"

#include <QDate>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>

// A person or company that books. Field names match the data file; the
// name and duplicate helpers live with the guest repository.
struct Guest {
    int id = 0;
    QString first_name;
    QString last_name;
    QString gender;
    QString title;
    QString salutation;
    bool is_company = false;
    QString company_name;
    QString department;
    QString job_title;
    QString position;
    QString street;
    QString street2;
    QString post_office_box;
    QString zip;
    QString city;
    QString federal_state;
    QString country;
    QString address_format;
    QString individual_salutation;
    QString email;
    QString phone;
    QString address;
    QDate birthday;
    QDate first_contact;
    double discount = 0.0; // percent
    int booking_count = 0;
    QString standard_language;
    QString notes;
    bool consent_evaluation = false;
    bool consent_marketing = false;
    bool consent_guest_card = false;
    QString debtor_account;
    QDateTime created_at;
    QDateTime updated_at;

    // Loose: same first and last name, or same e-mail, or (both companies)
    // same company name. Strict: same names and same e-mail. Case is
    // ignored, nothing else; empty texts never match; a guest is never its
    // own duplicate. Defined in guestrepository.cpp.
    bool isDuplicateOf(const Guest &other, bool strict) const;

    // What the loose rule compares, each text case-folded; empty where the
    // rule never matches (one of the names missing, a person's company).
    // Guests the loose rule calls duplicates share one of the three.
    struct DuplicateKeys {
        QString names;
        QString email;
        QString company;
    };
    DuplicateKeys duplicateKeys() const;
};

// The guest list's key hash finds the guests a save's duplicate check
// compares with: under their duplicate keys, each kind hashed with its own
// seed so that a name and an e-mail address that read alike stay apart.
template<> struct RecordKeys<Guest> {
    static constexpr bool ByBooking = false;
    template<typename Out>
    static void of(const Guest &guest, Out &&out)
    {
        const Guest::DuplicateKeys keys = guest.duplicateKeys();
        if (!keys.names.isEmpty())
            out(int(qHash(keys.names, 1)));
        if (!keys.email.isEmpty())
            out(int(qHash(keys.email, 2)));
        if (!keys.company.isEmpty())
            out(int(qHash(keys.company, 3)));
    }
};

// The CSV columns are the guest CSV file's; its reader takes ID,
// department and position as written but reads nothing from them. The
// OpenAPI document shows one body for a new guest and a change, and of
// the guest only the short form and the booking count.
template<> struct FieldTable<Guest> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Guest::id).csv(1, "ID").rest("id").restCompact().restCsv(1, "ID").report(1, "ID"),
        Fields::plain("first_name", &Guest::first_name)
            .csv(4, "Vorname", "vorname|firstname|first_name")
            .restWritable("first_name").restCompact().restCsv(2, "First Name").report(2, "First Name").bulk("firstName")
            .inputSchema(InputSchema::Change),
        Fields::plain("last_name", &Guest::last_name)
            .csv(5, "Nachname", "nachname|lastname|last_name|name|familienname")
            .restWritable("last_name").restCompact().restCsv(3, "Last Name").report(3, "Last Name").bulk("lastName")
            .inputSchema(InputSchema::Change),
        Fields::plain("gender", &Guest::gender).csv(2, "Anrede", "anrede|gender|salutation").bulk("gender"),
        Fields::plain("title", &Guest::title).csv(3, "Titel", "titel|title").bulk("title"),
        Fields::plain("salutation", &Guest::salutation).bulk("salutation"),
        Fields::plain("is_company", &Guest::is_company)
            .restWritable("is_company").restCsv(11, "Is Company").report(11, "Is Company").bulk("isCompany"),
        Fields::plain("company_name", &Guest::company_name)
            .csv(6, "Firma", "firma|company|companyname|firmenname")
            .restWritable("company_name").restCsv(10, "Company").report(10, "Company").bulk("companyName"),
        Fields::plain("department", &Guest::department).csv(7, "Abteilung"),
        Fields::plain("job_title", &Guest::job_title),
        Fields::plain("position", &Guest::position).csv(8, "Position"),
        Fields::plain("street", &Guest::street)
            .csv(9, "Straße", "straße|strasse|street|adresse")
            .restWritable("street").restCsv(6, "Street").report(6, "Street").bulk("street"),
        Fields::plain("street2", &Guest::street2)
            .csvReadOnly("straße 2|strasse2|street2|adresszusatz|address2").bulk("street2"),
        Fields::plain("post_office_box", &Guest::post_office_box).csvReadOnly("postfach|p.o. box|pobox"),
        Fields::plain("zip", &Guest::zip)
            .csv(10, "PLZ", "plz|zip|postalcode|postleitzahl")
            .restWritable("zip").restCsv(7, "ZIP").report(7, "ZIP").bulk("zip"),
        Fields::plain("city", &Guest::city)
            .csv(11, "Ort", "ort|city|stadt")
            .restWritable("city").restCsv(8, "City").report(8, "City").bulk("city"),
        Fields::plain("federal_state", &Guest::federal_state)
            .csv(12, "Bundesland", "bundesland|state|federalstate|region"),
        Fields::plain("country", &Guest::country)
            .csv(13, "Land", "land|country|staat")
            .restWritable("country").restCsv(9, "Country").report(9, "Country").bulk("country"),
        Fields::plain("address_format", &Guest::address_format),
        Fields::plain("individual_salutation", &Guest::individual_salutation),
        Fields::plain("email", &Guest::email)
            .csv(14, "Email", "email|e-mail|e_mail|mail")
            .restWritable("email").restCsv(4, "Email").report(4, "Email").bulk("email"),
        Fields::plain("phone", &Guest::phone)
            .csv(15, "Telefon", "telefon|phone|tel|telefonnummer")
            .restWritable("phone").restCsv(5, "Phone").report(5, "Phone").bulk("phone"),
        Fields::plain("address", &Guest::address),
        Fields::dateIfSet("birthday", &Guest::birthday)
            .csv(16, "Geburtstag", "geburtstag|birthday|geb.|geb|dob|date of birth")
            .restWritable("birthday").restCsv(12, "Birthday").report(12, "Birthday").bulk("birthday"),
        Fields::dateIfSet("first_contact", &Guest::first_contact)
            .csv(17, "Erster Kontakt", "erster kontakt|firstcontact|first_contact|erstkontakt"),
        Fields::decimalText("discount", &Guest::discount)
            .csv(18, "Rabatt %", "rabatt %|rabatt|discount")
            .restWritable("discount").restCsv(13, "Discount").report(13, "Discount").bulk("discount"),
        Fields::plain("booking_count", &Guest::booking_count)
            .csv(19, "Buchungen", "buchungen|bookingcount|booking_count|anzahl buchungen").rest("booking_count")
            .restSchema(),
        Fields::plain("standard_language", &Guest::standard_language)
            .csv(20, "Sprache", "sprache|language|standardlanguage|standardsprache").report(14, "Language")
            .portal("language"),
        Fields::plain("notes", &Guest::notes)
            .csv(25, "Notizen", "notizen|notes|bemerkungen|kommentar")
            .restWritable("notes").restCsv(14, "Notes").report(15, "Notes").bulk("notes"),
        Fields::plain("consent_evaluation", &Guest::consent_evaluation)
            .csv(21, "Bewertung", "bewertung|consentevaluation|consent_evaluation"),
        Fields::plain("consent_marketing", &Guest::consent_marketing)
            .csv(22, "Werbung", "werbung|consentmarketing|consent_marketing"),
        Fields::plain("consent_guest_card", &Guest::consent_guest_card)
            .csv(23, "Gästekarte", "gästekarte|gaestekarte|consentguestcard|consent_guestcard"),
        Fields::plain("debtor_account", &Guest::debtor_account)
            .csv(24, "Debitor", "debitor|debtor|debtoraccount|debitorenkonto"),
        Fields::dateTimeIfSet("created_at", &Guest::created_at)
            .rest("created_at").restCsv(15, "Created At").report(16, "Created"),
        Fields::dateTimeIfSet("updated_at", &Guest::updated_at).rest("updated_at"));
};
