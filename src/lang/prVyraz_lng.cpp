/*
 * Holds the add-expression dialog's exported language unit, ten rows for form Form3, as one raw
 * string literal.
 */
#include "lang/builtinlng.h"

namespace movaro {

// The language editor's export of the add-expression dialog ("PrVyraz_Lng.pas"),
// pasted unchanged.
extern const char kPrVyrazLngUnit[];
// lngUnitConstant with module name "PrVyraz" builds the name sPrVyraz_Lng and matches it
// case-insensitively; the extern declaration above makes this const array linkable from other
// files.
const char kPrVyrazLngUnit[] = R"lngunit(unit PrVyraz_Lng;

interface

const CRLF = #13#10;

const sPrVyraz_Lng: string =
  '1;GroupBox1;Form3;TGroupBox;Nový Výraz:;New Expression:;'+ CRLF +
  '2;Label1;Form3;TLabel;Pridať Výraz:;Add Expression:;'+ CRLF +
  '3;Label2;Form3;TLabel;>>;;'+ CRLF +
  '4;btnLngText;Form3;TSpeedButton;Language;;'+ CRLF +
  '5;btnLngText;Form3;TSpeedButton.Hint;Set Language Text;;'+ CRLF +
  '6;Form3;Form3;TForm;Pridať Nový Výraz;Add New Expresion;'+ CRLF +
  '7;RadioButton1;Form3;TRadioButton;Priradiť Field;Assign Field;'+ CRLF +
  '8;RadioButton2;Form3;TRadioButton;Priradiť Hodnotu;Assign Value;'+ CRLF +
  '9;rsVyberteZdrojovyField;Form3;TAResStr;Vyberte zdrojový field.;Choose a source field.;'+ CRLF +
  '10;rsVyberteCielovyField;Form3;TAResStr;Vyberte cieľový field.;Choose a target field.;';

implementation

end.
)lngunit";

} // namespace movaro
