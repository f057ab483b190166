-- An older native data file of the newer layout: "b_rechnung" and its
-- side tables, offers, confirmations and letter layouts.
CREATE TABLE b_rechnung (
    id INTEGER, RE_NUMBER TEXT, RE_BOOKINGID INTEGER, RE_DATUM TEXT, RE_THERMOFPAYMENT_DATE TEXT,
    RE_GESAMT, RE_STATUS INTEGER, paid_complete INTEGER, invoicePartialPayment INTEGER,
    RE_STORNO_DATE TEXT, printed_invoice_number_with_format TEXT, printed_invoice_number INTEGER,
    printed_invoice_number_format TEXT, RE_BEGINSTRING TEXT, RE_ENDSTRING TEXT,
    firstname TEXT, lastname TEXT, street TEXT, zip TEXT, city TEXT,
    correspondence_language TEXT, letterLayoutID TEXT, design TEXT, headerText TEXT,
    PrintFlatFeeExtraItems INTEGER, GiroCodeIBAN TEXT);
INSERT INTO b_rechnung VALUES
 (11, '1001', 5, '2019-03-01', '2019-03-15', '100,00', 0, 0, 0, NULL, 'RE-2019-0042', 0, '', 'Vielen Dank', 'Gruß',
  'Eva', 'Lind', 'Hauptstr. 1', '12345', 'Neustadt', 'de', 'L1', 'standard', 'Kopf A', 1, 'DE02120300000000202051'),
 (12, '1002', 6, '2019-04-01', NULL, 100.0, 1, 0, 0, NULL, '', 42, 'RE-######', NULL, NULL,
  NULL, 'Berg', NULL, NULL, NULL, 'de', 'L1', 'standard', 'Kopf B', 0, NULL),
 (13, '1003', 7, '01.05.2019', NULL, '1.234,56', 0, 1, 1, '31.12.2023', NULL, 0, '', NULL, NULL,
  NULL, NULL, '', '', '', 'en', 'L1', 'standard', 'Head', 0, NULL),
 (14, '1004', 8, '2019-06-01', NULL, 50, 0, 0, 0, NULL, NULL, 5, 'RE-X', NULL, NULL,
  NULL, NULL, NULL, NULL, NULL, 'en', 'L1', 'standard', NULL, 0, NULL),
 (15, '1005', 8, '2019-06-02', NULL, 60, 0, 0, 0, NULL, NULL, 6, 'RE-X', NULL, NULL,
  NULL, NULL, NULL, NULL, NULL, 'en', 'L1', 'standard', NULL, 0, NULL),
 (0, '1006', 9, '2019-07-01', NULL, 10, 0, 0, 0, NULL, NULL, 0, '', NULL, NULL,
  NULL, NULL, NULL, NULL, NULL, 'fr', 'L1', 'standard', NULL, 0, NULL),
 (16, '', 9, '2019-07-02', NULL, 10, 0, 0, 0, NULL, 'RE-EMPTY', 0, '', NULL, NULL,
  NULL, NULL, NULL, NULL, NULL, 'de', 'L1', 'standard', NULL, 0, NULL);

CREATE TABLE b_rechnung_bezahlt (
    id INTEGER, invoice_number TEXT, paid_on TEXT, amount, payment_method_id INTEGER, user_identifier TEXT);
INSERT INTO b_rechnung_bezahlt VALUES
 (501, '1001', '2019-03-03', '60,00', 2, 'anna'),
 (502, '1001', '2019-03-10 09:30:00', 40.0, 1, 'anna'),
 (503, '1002', '2019-04-05', 30.0, 1, 'ben');

CREATE TABLE b_rechnung_pos (
    POS_ID INTEGER, RE_NUMBER TEXT, POS_LABEL TEXT, POS_AMOUNT, POS_EPRICE, POS_MWST, POS_SUMME,
    POS_NUMBER INTEGER, POS_PEOPLE INTEGER, POS_DATE_FROM TEXT, POS_DATE_TO TEXT);
INSERT INTO b_rechnung_pos VALUES
 (601, '1001', 'Übernachtung', '2,5', 40, 19, 100, 1, 2, '2019-03-01', '2019-03-03'),
 (602, '1003', 'Frühstück', 3, '12,50', 7, 37.5, 1, 1, NULL, NULL),
 (603, '9999', 'Verwaist', 1, 1, 19, 1, 1, 1, NULL, NULL);

CREATE TABLE b_rechnung_commission (id INTEGER, invoice_number TEXT, price);
INSERT INTO b_rechnung_commission VALUES (701, '1001', 10.00), (702, '1001', '5,50');

CREATE TABLE b_rechnung_mahngebuer (id INTEGER, invoice_number TEXT, amount);
INSERT INTO b_rechnung_mahngebuer VALUES (801, '1002', '2,50');

CREATE TABLE b_rechnung_version (id INTEGER, invoice_number TEXT);
INSERT INTO b_rechnung_version VALUES (900, '1001');

CREATE TABLE b_offering (
    id INTEGER, AN_NUMBER TEXT, AN_BOOKINGNUMBER INTEGER, AN_OFFERINGDATE TEXT, AN_OFFERINGENDDATE TEXT,
    AN_SUMME, AN_STATUS INTEGER, AN_BEGINSTRING TEXT, AN_ENDSTRING TEXT,
    printed_offering_number_with_format TEXT, printed_offering_number INTEGER, printed_offering_number_format TEXT,
    firstname TEXT, lastname TEXT, street TEXT, zip TEXT, city TEXT,
    correspondence_language TEXT, letterLayoutID TEXT, design TEXT);
INSERT INTO b_offering VALUES
 (21, 'A1', 5, '2023-01-10', '2023-02-10', '1.234,56', 1, 'Hallo', 'Tschüss', NULL, 42, 'AN-####',
  'Anna', 'Berg', 'Hauptstr. 1', '12345', 'Neustadt', 'de', 'L1', 'standard'),
 (22, 'A2', 5, '2023-01-11', NULL, 90, 2, NULL, NULL, 'AN-2023-17', 0, NULL,
  NULL, NULL, NULL, NULL, NULL, 'de', 'L1', 'standard'),
 (23, 'A3', 5, '2023-01-12', NULL, 90, 0, NULL, NULL, NULL, 42, 'AN-######',
  NULL, NULL, NULL, NULL, NULL, 'de', 'L1', 'standard');

CREATE TABLE b_offering_pos (
    POS_ID INTEGER, AN_NUMBER TEXT, POS_LABEL TEXT, POS_AMOUNT, POS_EPRICE, POS_MWST, POS_SUMME, PEOPLE INTEGER,
    ROOM_NAME TEXT);
INSERT INTO b_offering_pos VALUES (31, 'A1', 'Doppelzimmer', 2, 80, 19, 160, 2, 'Zimmer 1');

CREATE TABLE b_confirmation (
    id INTEGER, CO_NUMBER TEXT, CO_BOOKINGNUMBER INTEGER, CO_DATE TEXT, CO_SUMME, CO_STATUS INTEGER,
    CO_BEGINSTRING TEXT, printed_confirmation_number_with_format TEXT, printed_confirmation_number INTEGER,
    printed_confirmation_number_format TEXT);
INSERT INTO b_confirmation VALUES (41, 'C1', 6, '2023-03-01', 80, 3, 'Bestätigt', NULL, 0, NULL);

CREATE TABLE b_confirmation_pos (POS_ID INTEGER, CO_NUMBER TEXT, POS_LABEL TEXT, POS_SUMME);
INSERT INTO b_confirmation_pos VALUES (51, 'C1', 'Einzelzimmer', 80);

CREATE TABLE letterLayout (
    UID INTEGER, id TEXT, name TEXT, PrintReturnAdress INTEGER, PreprintedHeaderHeight, FooterText TEXT,
    PictureScaleValue INTEGER, FooterHeightMeasuringUnit TEXT, deleted INTEGER, created_on TEXT);
INSERT INTO letterLayout VALUES
 (1, 'L1', 'Standard', 1, '25', 'Fuß', 90, 'cm', 0, '01.02.2020 10:00:00'),
 (2, 'L2', 'Alt', 1, 'hoch', NULL, 100, 'mm', 1, NULL),
 (3, '', 'Ohne Kennung', 1, 10, NULL, 100, 'mm', 0, NULL),
 (950, 'L3', 'Neu', 0, 0, NULL, 100, 'mm', 0, 'kein Datum');
