/*
 * Holds the main window's language table as the complete unit text the language editor exports. It
 * is one raw string literal, so its apostrophes, double quotes and line breaks need no escaping.
 * The constant sMain_Lng is 161 quoted rows joined by CRLF, each made of ';'-terminated fields in
 * LngField order: IdLngText, Componame, Formname, Typecompo, Text_sk, then Text_cz, which holds
 * the English texts. Evaluating it with lngUnitConstant and module name "Main" gives the rows as
 * record-line text, one row per line.
 */
#include "lang/builtinlng.h"

namespace movaro {

// The language editor's export of the main window ("Main_Lng.pas"), pasted
// unchanged: replace the unit text below with a new export to change the texts.
extern const char kMainLngUnit[];
// The extern declaration above gives this namespace-scope const array external linkage; without it
// the array would be visible only in this file. The literal's line breaks are single newlines, not
// the CR LF that lngUnitText writes, and lngUnitConstant accepts both because it skips any
// whitespace between terms. One Componame can appear under two Typecompo values: btnRun has its
// caption at id 2 and its TSpeedButton.Hint at id 3, the same pair saveToLngText matches on.
// Doubled apostrophes, as in "column''s" at id 84, evaluate to one apostrophe.
const char kMainLngUnit[] = R"lngunit(unit Main_Lng;

interface

const CRLF = #13#10;

const sMain_Lng: string =
  '1;tsPrevodDat;Form1;TTabSheet;&Prevod dát;&Data transfer;'+ CRLF +
  '2;btnRun;Form1;TSpeedButton;&Štart;&Run;'+ CRLF +
  '3;btnRun;Form1;TSpeedButton.Hint;Spustenie prevodu dát...;Starting data transfer...;'+ CRLF +
  '4;btnDelete;Form1;TSpeedButton;&Zmazať;&Delete;'+ CRLF +
  '5;btnDelete;Form1;TSpeedButton.Hint;Mazanie Cieľovej tabuľky...;Deleting Target Table...;'+ CRLF +
  '6;btnToIso;Form1;TSpeedButton;Cp1250->Iso8859-2;;'+ CRLF +
  '7;btnToCp;Form1;TSpeedButton;Iso8859-2->Cp1250;;'+ CRLF +
  '8;lblPriebeh;Form1;TLabel;0 / 0;;'+ CRLF +
  '9;btnOpen;Form1;TSpeedButton.Hint;Otvoriť konfiguráciu;Open configuration;'+ CRLF +
  '10;btnSave;Form1;TSpeedButton.Hint;Uložiť konfiguráciu;Save  configuration;'+ CRLF +
  '11;btnExportToDlpCode;Form1;TSpeedButton.Hint;Uložiť konfiguráciu;Save  configuration;'+ CRLF +
  '12;btnLngText;Form1;TSpeedButton;Lng;;'+ CRLF +
  '13;btnLngText;Form1;TSpeedButton.Hint;Set Language Text;;'+ CRLF +
  '14;btn1;Form1;TSpeedButton.Hint;Set Language Text;;'+ CRLF +
  '15;btn2;Form1;TSpeedButton.Hint;Set Language Text;;'+ CRLF +
  '16;GroupBox2;Form1;TGroupBox;&Cieľová databáza: ;&Target database:;'+ CRLF +
  '17;Label4;Form1;TLabel;Tabuľka:;Table:;'+ CRLF +
  '18;Label10;Form1;TLabel;Typ DB:;DB type:;'+ CRLF +
  '19;Label50;Form1;TLabel;DB Názov:;DB Name:;'+ CRLF +
  '20;btnSqlTextDst;Form1;TSpeedButton;Otvoriť SQL;Open SQL;'+ CRLF +
  '21;Label12;Form1;TLabel;Názov Servera:;Server Name:;'+ CRLF +
  '22;chkTblFromSQLDst;Form1;TCheckBox;Tabuľka z SQL;Table From SQL;'+ CRLF +
  '23;GroupBox1;Form1;TGroupBox;Z&drojová databáza: ;&Source database:;'+ CRLF +
  '24;Label2;Form1;TLabel;Tabuľka:;Table:;'+ CRLF +
  '25;Label9;Form1;TLabel;Typ DB:;DB type:;'+ CRLF +
  '26;Label14;Form1;TLabel;Meno Indexu:;;'+ CRLF +
  '27;Label49;Form1;TLabel;DB Názov:;DB Name:;'+ CRLF +
  '28;btnSQLTextSrc;Form1;TSpeedButton;Otvoriť SQL;Open SQL;'+ CRLF +
  '29;Label11;Form1;TLabel;Názov Servera:;Server Name:;'+ CRLF +
  '30;chkTblFromSQLSrc;Form1;TCheckBox;Tabuľka z SQL;Table From SQL;'+ CRLF +
  '31;GroupBox3;Form1;TGroupBox;Položky Tabuliek: ;Tables Items:;'+ CRLF +
  '32;Label5;Form1;TLabel;Počet položiek:;Number of items:;'+ CRLF +
  '33;Label6;Form1;TLabel;Počet položiek:;Number of items:;'+ CRLF +
  '34;SpeedButton1;Form1;TSpeedButton.Hint;Vložiť všetky fieldy s rovnakým názvom a typom;Insert all fields with the same name and type;'+ CRLF +
  '35;SpeedButton2;Form1;TSpeedButton.Hint;Vložiť field s rôznym nazvom a rovnakým typom;Insert field with different name and same type;'+ CRLF +
  '36;SpeedButton3;Form1;TSpeedButton.Hint;Vložiť field s rôznym názvom a typom;Insert field with different name and type;'+ CRLF +
  '37;SpeedButton5;Form1;TSpeedButton.Hint;Zrušit definiciu pre prevod;Cancel definition for transfer;'+ CRLF +
  '38;SpeedButton6;Form1;TSpeedButton.Hint;Pridať nový výraz;Add new expression;'+ CRLF +
  '39;Label15;Form1;TLabel;Definíciacia pre prevod dát:;Definition for data transfer:;'+ CRLF +
  '40;Label47;Form1;TLabel;<None>;;'+ CRLF +
  '41;Label48;Form1;TLabel;<None>;;'+ CRLF +
  '42;GroupBox4;Form1;TGroupBox;Zdrojová tabuľka: ;Source table:;'+ CRLF +
  '43;Label7;Form1;TLabel;Priebeh:;Progress:;'+ CRLF +
  '44;Label8;Form1;TLabel;0/0;;'+ CRLF +
  '45;grpSqlTextSrc;Form1;TGroupBox;SqlText pre Zdrojovú Tabuľku;SqlText for Source Table;'+ CRLF +
  '46;grpSqlTextDst;Form1;TGroupBox;SqlText pre Cieľovú Tabuľku;SqlText for Target Table;'+ CRLF +
  '47;GroupBox5;Form1;TGroupBox;Cieľova tabuľka: ;Target table:;'+ CRLF +
  '48;Label1;Form1;TLabel;Priebeh:;Progress:;'+ CRLF +
  '49;Label3;Form1;TLabel;0/0;;'+ CRLF +
  '50;tsPriebeh;Form1;TTabSheet;Priebeh prevodu;Transfer progress;'+ CRLF +
  '51;grpPriebeh;Form1;TGroupBox;Priebeh prevodu;Transfer progress;'+ CRLF +
  '52;btnRunPriebeh;Form1;TSpeedButton;&Štart;&Run;'+ CRLF +
  '53;btnRunPriebeh;Form1;TSpeedButton.Hint;Spustenie prevodu dát...;Starting data transfer...;'+ CRLF +
  '54;btnDelPriebeh;Form1;TSpeedButton;&Zmazať;&Delete;'+ CRLF +
  '55;btnDelPriebeh;Form1;TSpeedButton.Hint;Mazanie Cieľovej tabuľky...;Deleting Target Table...;'+ CRLF +
  '56;Subor1;Form1;TMenuItem;&Súbor;&File;'+ CRLF +
  '57;Otvorit1;Form1;TMenuItem;Otvoriť;Open;'+ CRLF +
  '58;Ulozit1;Form1;TMenuItem;Uložiť;Save;'+ CRLF +
  '59;NastavitJazyk1;Form1;TMenuItem;Nastaviť Jazyk;Set Language;'+ CRLF +
  '60;Slovencina1;Form1;TMenuItem;Slovenčina;Slovak;'+ CRLF +
  '61;Anglictina1;Form1;TMenuItem;Angličtina;English;'+ CRLF +
  '62;Koniec1;Form1;TMenuItem;Koniec;Exit;'+ CRLF +
  '63;Pomocnik;Form1;TMenuItem;&Pomocník;&Help;'+ CRLF +
  '64;MovaroPomocnik1;Form1;TMenuItem;Movaro Pomocník;Movaro Help;'+ CRLF +
  '65;OAplikacii;Form1;TMenuItem;O Aplikácii...;About the Application...;'+ CRLF +
  '66;btnGetServerDst;Form1;TSpeedButton.Hint;Pridať Nový Server...;Add New Server...;'+ CRLF +
  '67;SpeedButton17;Form1;TSpeedButton.Hint;Pridať Nový Server...;Add New Server...;'+ CRLF +
  '68;Form1;Form1;TForm;Movaro X SK;Movaro X EN;'+ CRLF +
  '69;rsTietoPolozkyNieSuRovnakehoTypu;Form1;TAResStr;Tieto položky nie su rovnakeho typu!!!;These items are not the same type!!!;'+ CRLF +
  '70;rsTabulkaBolaZmazana;Form1;TAResStr;Tabuľka bola zmazaná !!!;The table has been deleted!!!;'+ CRLF +
  '71;rsCfgSaveTo;Form1;TAResStr;Konfigurácia bola uložená do súboru:;The configuration was saved to the file:;'+ CRLF +
  '72;rsChceteSkutocneZmazatCielovuTabulku;Form1;TAResStr;Chcete skutočne zmazať  cieľovú tabuľku "%s" !!!;Do you really want to delete the target table "%s" !!!;'+ CRLF +
  '73;rsStartPrevodu;Form1;TAResStr;Štart Prevodu...;Start Transfer...;'+ CRLF +
  '74;rsKoniecPrevodu;Form1;TAResStr;Koniec Prevodu.;End of Transfer.;'+ CRLF +
  '75;rsKontrolaChyba;Form1;TAResStr;Chyba;Error;'+ CRLF +
  '76;rsKontrolaVarovanie;Form1;TAResStr;Varovanie;Warning;'+ CRLF +
  '77;rsKontrolaPolozka;Form1;TAResStr;položka %1 "%2";entry %1 "%2";'+ CRLF +
  '78;rsKontrolaPrazdne;Form1;TAResStr;mapovanie je prázdne: prevod by neskopíroval nič;the mapping is empty: a run would copy nothing;'+ CRLF +
  '79;rsKontrolaChybaZdroj;Form1;TAResStr;zdroj nemá pole "%1";the source has no field "%1";'+ CRLF +
  '80;rsKontrolaChybaCiel;Form1;TAResStr;cieľ nemá pole "%1";the target has no field "%1";'+ CRLF +
  '81;rsKontrolaNevyplneny;Form1;TAResStr;cieľový stĺpec "%1" je NOT NULL bez predvolenej hodnoty a žiadna položka ho nezapisuje: každý riadok zlyhá;the target column "%1" is NOT NULL without a default and no entry writes it: every row would fail;'+ CRLF +
  '82;rsKontrolaNeprevedie;Form1;TAResStr;hodnotu typu %1 nemožno uložiť do poľa typu %2;a %1 value cannot be stored in a %2 field;'+ CRLF +
  '83;rsKontrolaKonstanta;Form1;TAResStr;konštanta "%1" sa nedá previesť na pole typu %2: %3;the constant "%1" does not convert into a %2 field: %3;'+ CRLF +
  '84;rsKontrolaKonstantaDlha;Form1;TAResStr;konštanta "%1" je dlhšia ako %2 znakov stĺpca;the constant "%1" is longer than the column''s %2 characters;'+ CRLF +
  '85;rsKontrolaKonstantaCislo;Form1;TAResStr;konštanta "%1" sa nezmestí do decimal(%2,%3);the constant "%1" does not fit a decimal(%2,%3);'+ CRLF +
  '86;rsKontrolaNull;Form1;TAResStr;zdroj môže obsahovať NULL, ale cieľový stĺpec "%1" je NOT NULL: taký riadok zlyhá;the source may hold NULL, but the target column "%1" is NOT NULL: such a row fails;'+ CRLF +
  '87;rsKontrolaTextPrevod;Form1;TAResStr;text do poľa typu %1: hodnota, ktorá sa tak nedá prečítať, zlyhá;text into a %1 field: a value that does not read as one fails;'+ CRLF +
  '88;rsKontrolaTextDatum;Form1;TAResStr;text do poľa typu %1 sa číta ako RRRRMMDD: iný text zlyhá;text into a %1 field is read as YYYYMMDD: any other text fails;'+ CRLF +
  '89;rsKontrolaTextDlhy;Form1;TAResStr;text do %1 znakov do stĺpca s %2 znakmi: dlhšia hodnota zlyhá;text of up to %1 characters into a column of %2: a longer value fails;'+ CRLF +
  '90;rsKontrolaTextLubovolny;Form1;TAResStr;text ľubovoľnej dĺžky do stĺpca s %1 znakmi: dlhšia hodnota zlyhá;text of any length into a column of %1 characters: a longer value fails;'+ CRLF +
  '91;rsKontrolaBajtyDlhe;Form1;TAResStr;binárne údaje do %1 bajtov do stĺpca s %2 bajtmi: dlhšia hodnota zlyhá;binary data of up to %1 bytes into a column of %2: a longer value fails;'+ CRLF +
  '92;rsKontrolaBajtyLubovolne;Form1;TAResStr;binárne údaje ľubovoľnej dĺžky do stĺpca s %1 bajtmi: dlhšia hodnota zlyhá;binary data of any length into a column of %1 bytes: a longer value fails;'+ CRLF +
  '93;rsKontrolaTextKratky;Form1;TAResStr;hodnota typu %1 ako text do stĺpca s %2 znakmi: dlhšia zlyhá;a %1 value as text into a column of %2 characters: a longer one fails;'+ CRLF +
  '94;rsKontrolaRozsah;Form1;TAResStr;%1 do %2: číslo mimo rozsahu cieľa zlyhá;%1 into %2: a number beyond the target''s range fails;'+ CRLF +
  '95;rsKontrolaDesatinne;Form1;TAResStr;decimal(%1,%2) do decimal(%3,%4): viac číslic zlyhá, viac desatinných miest sa zaokrúhli;decimal(%1,%2) into decimal(%3,%4): more digits fail, more decimals are rounded;'+ CRLF +
  '96;rsKontrolaZlomok;Form1;TAResStr;%1 do %2: desatinná časť sa zaokrúhli preč;%1 into %2: the fraction is rounded away;'+ CRLF +
  '97;rsKontrolaPresnost;Form1;TAResStr;%1 do %2: číslice nad presnosť cieľa sa stratia;%1 into %2: digits beyond the target''s precision are lost;'+ CRLF +
  '98;rsKontrolaCasStrateny;Form1;TAResStr;%1 do %2: čas dňa sa stratí;%1 into %2: the time of day is lost;'+ CRLF +
  '99;rsKontrolaDatumStrateny;Form1;TAResStr;%1 do %2: dátum sa stratí, ostane len čas dňa;%1 into %2: the date is lost, only the time of day stays;'+ CRLF +
  '100;rsKontrolaPrepisuje;Form1;TAResStr;zapisuje stĺpec "%1", ktorý zapisuje aj položka %2: uloží sa len posledná hodnota;writes the column "%1" that entry %2 writes too: only the last value is stored;'+ CRLF +
  '101;rsSuhrnPrevodu;Form1;TAResStr;Prečítané riadky: %1, uložené: %2, vynechané: %3, za %4 s (%5 riadkov/s).;Rows read: %1, stored: %2, skipped: %3, in %4 s (%5 rows/s).;'+ CRLF +
  '102;rsKonfiguraciaObnovena;Form1;TAResStr;Uložená konfigurácia bola obnovená zo súboru "%1".;The saved configuration was restored from "%1".;'+ CRLF +
  '103;rsKontrolaTitulok;Form1;TAResStr;Kontrola mapovania;Mapping check;'+ CRLF +
  '104;rsKontrolaSuhrn;Form1;TAResStr;Chyby: %1, varovania: %2.;Errors: %1, warnings: %2.;'+ CRLF +
  '105;rsKontrolaSpustit;Form1;TAResStr;Spustiť prevod aj tak?;Run the transfer anyway?;'+ CRLF +
  '106;rsKontrolaNicNenasla;Form1;TAResStr;Kontrola nenašla nič, čo by zlyhalo alebo stratilo údaje.;The check found nothing that would fail or lose data.;'+ CRLF +
  '107;rsKontrolaAjTak;Form1;TAResStr;Spustiť aj tak;Run anyway;'+ CRLF +
  '108;rsKontrolaZrusit;Form1;TAResStr;Zrušiť;Cancel;'+ CRLF +
  '109;rsKontrolaZavriet;Form1;TAResStr;Zavrieť;Close;'+ CRLF +
  '110;btnCheckMapping;Form1;TSpeedButton.Hint;Skontrolovať mapovanie;Check the mapping;'+ CRLF +
  '111;btnStop;Form1;TSpeedButton;Zastaviť;Stop;'+ CRLF +
  '112;btnStop;Form1;TSpeedButton.Hint;Zastaviť prevod po riadku, ktorý sa práve ukladá;Stop the transfer after the row it is on;'+ CRLF +
  '113;btnStopPriebeh;Form1;TSpeedButton;Zastaviť;Stop;'+ CRLF +
  '114;btnStopPriebeh;Form1;TSpeedButton.Hint;Zastaviť prevod po riadku, ktorý sa práve ukladá;Stop the transfer after the row it is on;'+ CRLF +
  '115;lblCommitEvery;Form1;TLabel;Potvrdzovať po:;Commit:;'+ CRLF +
  '116;spnCommitEvery;Form1;TSpeedButton.Hint;Potvrdiť (commit) po každých N riadkoch (0: každý riadok sa ukladá samostatne);Commit every N rows (0: each row is stored on its own);'+ CRLF +
  '117;rsRunConnectingSource;Form1;TAResStr;Pripojenie k zdroju (%1): %2;Connecting to the source (%1): %2;'+ CRLF +
  '118;rsRunConnectingTarget;Form1;TAResStr;Pripojenie k cieľu (%1): %2;Connecting to the target (%1): %2;'+ CRLF +
  '119;rsRunSettingUpTarget;Form1;TAResStr;Príprava cieľa (%1): %2;Setting up the target (%1): %2;'+ CRLF +
  '120;rsRunNoSourceTable;Form1;TAResStr;Nie je otvorená žiadna zdrojová tabuľka;No source table is open;'+ CRLF +
  '121;rsRunNoTargetTable;Form1;TAResStr;Nie je otvorená žiadna cieľová tabuľka;No target table is open;'+ CRLF +
  '122;rsRunNoTargetTableName;Form1;TAResStr;Cieľový príkaz neurčuje jednu tabuľku, do ktorej sa vložia riadky;The target statement does not name one table to insert the rows into;'+ CRLF +
  '123;rsRunSourceHasNoField;Form1;TAResStr;Položka definície %1 "%2": zdroj nemá field "%3";Mapping entry %1 "%2": the source has no field "%3";'+ CRLF +
  '124;rsRunTargetHasNoField;Form1;TAResStr;Položka definície %1 "%2": cieľ nemá field "%3";Mapping entry %1 "%2": the target has no field "%3";'+ CRLF +
  '125;rsRunNoTargetField;Form1;TAResStr;cieľ nemá field "%1";the target has no field "%1";'+ CRLF +
  '126;rsRunOpeningSource;Form1;TAResStr;Otvorenie zdrojového príkazu: %1;Opening the source statement: %1;'+ CRLF +
  '127;rsRunSourceLostField;Form1;TAResStr;Položka definície %1 "%2": zdrojový príkaz už nevracia field "%3";Mapping entry %1 "%2": the source statement no longer gives the field "%3";'+ CRLF +
  '128;rsRunPreparingInsert;Form1;TAResStr;Príprava vkladania do %1: %2;Preparing the insert into %1: %2;'+ CRLF +
  '129;rsRunReadingRow;Form1;TAResStr;Čítanie zdrojového riadku %1;Reading source row %1;'+ CRLF +
  '130;rsRunRowEntry;Form1;TAResStr;Zdrojový riadok %1, položka definície %2 "%3";Source row %1, mapping entry %2 "%3";'+ CRLF +
  '131;rsRunRow;Form1;TAResStr;Zdrojový riadok %1;Source row %1;'+ CRLF +
  '132;rsRunStoringRow;Form1;TAResStr;Zdrojový riadok %1, ukladanie do %2;Source row %1, storing it in %2;'+ CRLF +
  '133;rsRunStoringRows;Form1;TAResStr;Ukladanie zdrojových riadkov %1 až %2 do %3;Storing source rows %1 to %2 in %3;'+ CRLF +
  '134;rsRunCommittingRows;Form1;TAResStr;Potvrdenie zdrojových riadkov %1 až %2 v %3;Committing source rows %1 to %2 in %3;'+ CRLF +
  '135;rsRunColumn;Form1;TAResStr;, stĺpec "%1";, column "%1";'+ CRLF +
  '136;rsRunColumnEntry;Form1;TAResStr; (položka definície %1 "%2"); (mapping entry %1 "%2");'+ CRLF +
  '137;rsRunStoppedAt;Form1;TAResStr;Zastavené: %1;Stopped: %1;'+ CRLF +
  '138;rsRunStored;Form1;TAResStr;uložené: %1;%1 stored;'+ CRLF +
  '139;rsRunBatchRolledBack;Form1;TAResStr;otvorená dávka bola vrátená späť, potvrdené: %1;the open batch was rolled back, %1 committed;'+ CRLF +
  '140;rsRunAnswerLostFound;Form1;TAResStr;odpoveď neprišla, po opätovnom pripojení sa zdrojový riadok %1 našiel v %2: uložené: %3;the answer never came, and after reconnecting source row %1 was found in %2: %3 stored;'+ CRLF +
  '141;rsRunAnswerLostNotFound;Form1;TAResStr;odpoveď neprišla, po opätovnom pripojení sa zdrojový riadok %1 nenašiel v %2: uložené: %3;the answer never came, and after reconnecting source row %1 was not found in %2: %3 stored;'+ CRLF +
  '142;rsRunAnswerLostUnknown;Form1;TAResStr;odpoveď neprišla, výsledok nie je známy: uložených najmenej %1 a najviac %2 riadkov, ;the answer never came, so the outcome is unknown: at least %1 and at most %2 rows stored, ;'+ CRLF +
  '143;rsRunRowMayBeStored;Form1;TAResStr;zdrojový riadok %1 môže byť uložený;source row %1 may be stored;'+ CRLF +
  '144;rsRunRowsMayBeStored;Form1;TAResStr;zdrojové riadky %1 až %2 môžu byť uložené;source rows %1 to %2 may be stored;'+ CRLF +
  '145;rsRunStopped;Form1;TAResStr;Prevod zastavený po zdrojovom riadku %1, uložené: %2.;Transfer stopped after source row %1: %2 stored.;'+ CRLF +
  '146;rsRunOneRow;Form1;TAResStr;1 riadok;1 row;'+ CRLF +
  '147;rsRunRowsFew;Form1;TAResStr;%1 riadky;%1 rows;'+ CRLF +
  '148;rsRunRows;Form1;TAResStr;%1 riadkov;%1 rows;'+ CRLF +
  '149;rsRiadokVynechany;Form1;TAResStr;Zdrojový riadok %1 vynechaný, zapísaný do súboru vynechaných riadkov: %2;Source row %1 skipped, written to the reject file: %2;'+ CRLF +
  '150;chkRejectFile;Form1;TCheckBox;Chybné riadky vynechať do:;Skip bad rows into:;'+ CRLF +
  '151;edtRejectFile;Form1;TSpeedButton.Hint;Súbor CSV pre vynechané riadky;CSV file of the skipped rows;'+ CRLF +
  '152;btnRejectFile;Form1;TSpeedButton.Hint;Vybrať súbor pre vynechané riadky;Choose the file of the skipped rows;'+ CRLF +
  '153;btnCancelSrc;Form1;TSpeedButton;Zrušiť;Cancel;'+ CRLF +
  '154;btnCancelSrc;Form1;TSpeedButton.Hint;Prestať čakať na server;Stop waiting for the server;'+ CRLF +
  '155;btnCancelDst;Form1;TSpeedButton;Zrušiť;Cancel;'+ CRLF +
  '156;btnCancelDst;Form1;TSpeedButton.Hint;Prestať čakať na server;Stop waiting for the server;'+ CRLF +
  '157;rsSideConnecting;Form1;TAResStr;Pripájanie k "%1"...;Connecting to "%1"...;'+ CRLF +
  '158;rsSideListingTables;Form1;TAResStr;Načítanie zoznamu tabuliek...;Listing the tables...;'+ CRLF +
  '159;rsSideListingTablesOf;Form1;TAResStr;Načítanie zoznamu tabuliek "%1"...;Listing the tables of "%1"...;'+ CRLF +
  '160;rsSideRunningStatement;Form1;TAResStr;Vykonávanie príkazu...;Running the statement...;'+ CRLF +
  '161;rsSideOpeningTable;Form1;TAResStr;Otváranie "%1"...;Opening "%1"...;';

implementation

end.
)lngunit";

} // namespace movaro
