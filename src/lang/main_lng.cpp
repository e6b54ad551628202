#include "lang/builtinlng.h"

namespace movaro {

// The language editor's export of the main window ("Main_Lng.pas"), pasted
// unchanged: replace the unit text below with a new export to change the texts.
extern const char kMainLngUnit[];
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
  '74;rsKoniecPrevodu;Form1;TAResStr;Koniec Prevodu.;End of Transfer.;';

implementation

end.
)lngunit";

} // namespace movaro
