/*
 * Holds the server catalogue dialog's exported language unit as one raw string literal: 32 rows
 * for form ServerName, with fields in LngField order and the English texts in the last field.
 */
#include "lang/builtinlng.h"

namespace movaro {

// The language editor's export of the server catalogue dialog
// ("ServerNameU_Lng.pas"), pasted unchanged; rows 18 on are texts the dialog
// shows beyond those (navigator hints, the password switch, its messages).
extern const char kServerNameULngUnit[];
// The extern declaration above gives this const array external linkage. When lngUnitConstant
// evaluates the constant, spaces inside the quotes are kept as they stand, as after "Add New
// Server Name" at id 1 and "Zoznam Serverov" at id 9, because a quoted term keeps every character
// up to its closing apostrophe. Ids 10 to 13 leave Text_cz empty. The nb rows, ids 18 to 27, are
// all TSpeedButton.Hint texts, while id 28 is a TCheckBox caption. The messages at ids 15 and 29
// to 32 are TAResStr rows, and id 30 takes the placeholders %1 and %2.
const char kServerNameULngUnit[] = R"lngunit(unit ServerNameU_Lng;

interface

const CRLF = #13#10;

const sServerNameU_Lng: string =
  '1;grpServerNameTop;ServerName;TGroupBox;Pridať Nový Server;Add New Server Name  ;'+ CRLF +
  '2;lblServerAddress;ServerName;TLabel;Adresa Servera;Server Address;'+ CRLF +
  '3;lblDriverName;ServerName;TLabel;Názov Drivera;Driver Name;'+ CRLF +
  '4;lblUserName;ServerName;TLabel;Užívateľské Meno;User Name;'+ CRLF +
  '5;lblPassword;ServerName;TLabel;Heslo;Password;'+ CRLF +
  '6;btnTest;ServerName;TSpeedButton;Test;Test;'+ CRLF +
  '7;lblServerName;ServerName;TLabel;Názov Servera;Server Name;'+ CRLF +
  '8;lblCharacterSet;ServerName;TLabel;Kódová Stránka;CharacterSet;'+ CRLF +
  '9;grpGrid;ServerName;TGroupBox;Zoznam Serverov  ;Listing of Servers  ;'+ CRLF +
  '10;btnOk;ServerName;TSpeedButton;OK;;'+ CRLF +
  '11;btnStorno;ServerName;TSpeedButton;Storno;;'+ CRLF +
  '12;btnLngText;ServerName;TSpeedButton;Language;;'+ CRLF +
  '13;btnLngText;ServerName;TSpeedButton.Hint;Set Language Text;;'+ CRLF +
  '14;ServerName;ServerName;TForm;Pridať Nový Server;Add Server Name;'+ CRLF +
  '15;rsConnectionConnectedSuccesfully;ServerName;TAResStr;Pripojenie úspešne nadviazané!!!;Connection successfully connected!!!;'+ CRLF +
  '16;lblPathFileIB;ServerName;TLabel;Cesta + Názov súboru ku IB/FB databáze;Path + Filename to IB/FB database;'+ CRLF +
  '17;btnGetPathFIleIB;ServerName;TSpeedButton.Hint;Pridať cestu aj s nazvom súboru ku súboru databázy IB/FB;Add path including file name to IB/FB database file;'+ CRLF +
  '18;nbFirst;ServerName;TSpeedButton.Hint;Prvý záznam;First record;'+ CRLF +
  '19;nbPrior;ServerName;TSpeedButton.Hint;Predchádzajúci záznam;Prior record;'+ CRLF +
  '20;nbNext;ServerName;TSpeedButton.Hint;Nasledujúci záznam;Next record;'+ CRLF +
  '21;nbLast;ServerName;TSpeedButton.Hint;Posledný záznam;Last record;'+ CRLF +
  '22;nbInsert;ServerName;TSpeedButton.Hint;Vložiť záznam;Insert record;'+ CRLF +
  '23;nbDelete;ServerName;TSpeedButton.Hint;Zmazať záznam;Delete record;'+ CRLF +
  '24;nbEdit;ServerName;TSpeedButton.Hint;Upraviť záznam;Edit record;'+ CRLF +
  '25;nbPost;ServerName;TSpeedButton.Hint;Uložiť zmeny;Post edit;'+ CRLF +
  '26;nbCancel;ServerName;TSpeedButton.Hint;Zrušiť zmeny;Cancel edit;'+ CRLF +
  '27;nbRefresh;ServerName;TSpeedButton.Hint;Obnoviť údaje;Refresh data;'+ CRLF +
  '28;chkShowPassword;ServerName;TCheckBox;Zobraziť heslo;Show password;'+ CRLF +
  '29;rsDeleteRecord;ServerName;TAResStr;Zmazať záznam?;Delete record?;'+ CRLF +
  '30;rsValueHasSemicolon;ServerName;TAResStr;%1: katalóg serverov nemôže mať v hodnote znak "%2". Odstráňte ho alebo zrušte zmeny.;%1: the server catalogue cannot keep the character "%2" in a value. Remove it, or cancel the edit.;'+ CRLF +
  '31;rsCatalogueUnreadable;ServerName;TAResStr;Katalóg serverov sa nedá prečítať. Zobrazuje sa bez zmien a neprepíše sa:;The server catalogue cannot be read. It is shown without changes and not written over:;'+ CRLF +
  '32;rsCatalogueNotSaved;ServerName;TAResStr;Katalóg serverov sa neuložil. Zmeny zostávajú v programe, kým sa neukončí:;The server catalogue was not saved. The changes stay in the program until it ends:;';

implementation

end.
)lngunit";

} // namespace movaro
