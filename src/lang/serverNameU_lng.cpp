#include "lang/builtinlng.h"

namespace movaro {

// The language editor's export of the server catalogue dialog
// ("ServerNameU_Lng.pas"), pasted unchanged.
extern const char kServerNameULngUnit[];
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
  '17;btnGetPathFIleIB;ServerName;TSpeedButton.Hint;Pridať cestu aj s nazvom súboru ku súboru databázy IB/FB;Add path including file name to IB/FB database file;';

implementation

end.
)lngunit";

} // namespace movaro
